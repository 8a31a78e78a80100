#include "platform/file_io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace rcpcnv {
namespace {

// A descriptor in non-blocking mode (a parent may have set O_NONBLOCK on a
// shared pipe) answers EAGAIN when it is not ready; the run waits for it
// instead of failing. Returns false, with errno set, when the wait fails.
bool AwaitReady(int fd, short events) {
  pollfd entry = {fd, events, 0};
  while (::poll(&entry, 1, -1) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

bool NotReady(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

}  // namespace

int FileHandle::CloseFile(NativeFile file) {
  // A close interrupted by a signal has still released the descriptor on
  // Linux, so it is not retried.
  return ::close(file) != 0 && errno != EINTR ? errno : 0;
}

bool FileSource::ReadChunk() {
  for (;;) {
    ssize_t n = ::read(fd_, chunk_.data(), chunk_.size());
    if (n >= 0) {
      chunk_fill_ = static_cast<std::size_t>(n);
      return true;
    }
    if (errno == EINTR) continue;
    if (NotReady(errno) && AwaitReady(fd_, POLLIN)) continue;
    error_ = errno;
    return false;
  }
}

// A terminal is given the bytes as they are.
bool ConsoleSink::Write(std::string_view bytes) {
  return FileSink::Write(bytes);
}

bool FileSink::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && NotReady(errno) && AwaitReady(fd_, POLLOUT)) continue;
    if (n <= 0) {
      error_ = n < 0 ? errno : EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace rcpcnv
