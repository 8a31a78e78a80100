/*
 * Serves each read from the current chunk, so a call may deliver fewer bytes than asked before the
 * end.
 */
#include "platform/file_io.h"

#include <algorithm>
#include <cstring>

namespace rcpcnv {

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
