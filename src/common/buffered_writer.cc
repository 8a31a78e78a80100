/*
 * Text gathers in the buffer until a piece does not fit; the buffered bytes then go to the sink
 * first, so output keeps the order of the appends.
 */
#include "common/buffered_writer.h"

#include <cstring>

namespace rcpcnv {

void BufferedWriter::Append(std::string_view text) {
  if (text.size() > capacity_ - used_) return AppendOverflowing(text);
  std::memcpy(buffer_.data() + used_, text.data(), text.size());
  used_ += text.size();
}

void BufferedWriter::AppendOverflowing(std::string_view text) {
  if (!Flush()) return;
  if (text.size() > capacity_) {
    ok_ = sink_.Write(text);
    return;
  }
  std::memcpy(buffer_.data() + used_, text.data(), text.size());
  used_ += text.size();
}

bool BufferedWriter::Flush() {
  if (ok_ && used_ > 0) ok_ = sink_.Write({buffer_.data(), used_});
  // Emptied even after a failure, so later appends still find room.
  used_ = 0;
  return ok_;
}

}  // namespace rcpcnv
