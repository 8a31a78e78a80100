#include "platform/file_io.h"

#include <algorithm>
#include <cstring>

namespace rcpcnv {

FileHandle::~FileHandle() {
  if (owned_ && fd_ != kNoFile) (void)CloseFile(fd_);
}

bool FileHandle::Close() {
  if (!owned_ || fd_ == kNoFile) return true;
  NativeFile fd = fd_;
  fd_ = kNoFile;
  int error = CloseFile(fd);
  if (error == 0) return true;
  error_ = error;
  return false;
}

// The reader takes small blocks; the file is read in large chunks, so that
// a block costs no call into the kernel of its own.
bool FileSource::FillChunk() {
  if (chunk_pos_ < chunk_fill_) return true;
  chunk_pos_ = 0;
  chunk_fill_ = 0;
  if (!ReadChunk()) return false;
  bytes_read_ += chunk_fill_;
  // Cut short while it was read (another program saving over it, a disk
  // taken away): the recipes past the end would be lost without a word.
  if (chunk_fill_ == 0 && bytes_read_ < expected_size_) {
    ended_short_ = true;
    return false;
  }
  return true;
}

bool FileSource::Read(std::span<char> buffer, std::size_t* count) {
  *count = 0;
  if (!FillChunk()) return false;
  std::size_t n = std::min(buffer.size(), chunk_fill_ - chunk_pos_);
  std::memcpy(buffer.data(), chunk_.data() + chunk_pos_, n);
  chunk_pos_ += n;
  *count = n;
  // At the end of the input this is still true, with a count of 0.
  return true;
}

}  // namespace rcpcnv
