#include "common/buffered_writer.h"

#include <cstring>

namespace rcpcnv {

void BufferedWriter::AppendOverflowing(std::string_view text) {
  if (!Flush()) return;
  if (text.size() > capacity_) {
    ok_ = sink_.Write(text);
    return;
  }
  std::memcpy(buffer_.get() + used_, text.data(), text.size());
  used_ += text.size();
}

bool BufferedWriter::Flush() {
  if (ok_ && used_ > 0) ok_ = sink_.Write({buffer_.get(), used_});
  used_ = 0;
  return ok_;
}

}  // namespace rcpcnv
