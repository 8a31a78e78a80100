/*
 * Wraps POSIX file descriptors: reads and writes interrupted by a signal are retried, and other
 * failures keep their errno in error_.
 */
#include "common/file_io.h"

#include <unistd.h>

#include <cerrno>

namespace rcpcnv {

FileHandle::~FileHandle() {
  if (owned_ && fd_ >= 0) ::close(fd_);
}

bool FileHandle::Close() {
  if (!owned_ || fd_ < 0) return true;
  int fd = fd_;
  // Cleared before the close, so neither a second Close() nor the destructor closes a number the
  // system may have reused.
  fd_ = -1;
  // A close interrupted by a signal has still released the descriptor on
  // Linux, so it is not retried.
  if (::close(fd) != 0 && errno != EINTR) {
    error_ = errno;
    return false;
  }
  return true;
}

bool FileSource::Read(std::span<char> buffer, std::size_t* count) {
  for (;;) {
    ssize_t n = ::read(fd_, buffer.data(), buffer.size());
    if (n >= 0) {
      *count = static_cast<std::size_t>(n);
      return true;
    }
    if (errno != EINTR) {
      error_ = errno;
      *count = 0;
      return false;
    }
  }
}

bool FileSink::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that takes nothing sets no errno, so EIO stands for it.
      error_ = n < 0 ? errno : EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace rcpcnv
