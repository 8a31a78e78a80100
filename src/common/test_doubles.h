// Byte sources and sinks on memory, for tests and the fuzzer only: inputs
// cut wherever a test likes, outputs collected in a string, and sources and
// sinks that fail on cue as a broken disk or a full one does. The program
// itself never includes this header.

#ifndef RCPCNV_COMMON_TEST_DOUBLES_H_
#define RCPCNV_COMMON_TEST_DOUBLES_H_

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "common/byte_stream.h"

namespace rcpcnv {

// Delivers the bytes of a view, at most `chunk` bytes per read, so tests can
// cut an input wherever they like. The viewed bytes must outlive the source.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes, std::size_t chunk = 1 << 20)
      : bytes_(bytes), chunk_(chunk) {}

  bool Read(std::span<char> buffer, std::size_t* count) override {
    std::size_t n = std::min({buffer.size(), chunk_, bytes_.size() - pos_});
    std::copy_n(bytes_.data() + pos_, n, buffer.data());
    pos_ += n;
    *count = n;
    return true;
  }

 private:
  std::string_view bytes_;
  std::size_t chunk_;
  std::size_t pos_ = 0;
};

// Delivers `first_bytes` in one read, then fails every read, as a disk with
// a bad block does. The viewed bytes must outlive the source.
class BrokenSource : public ByteSource {
 public:
  explicit BrokenSource(std::string_view first_bytes = {})
      : first_bytes_(first_bytes) {}

  bool Read(std::span<char> buffer, std::size_t* count) override {
    *count = 0;
    if (first_bytes_.empty()) return false;
    *count = std::min(buffer.size(), first_bytes_.size());
    std::copy_n(first_bytes_.data(), *count, buffer.data());
    first_bytes_.remove_prefix(*count);
    return true;
  }

 private:
  std::string_view first_bytes_;
};

// Collects everything written into a string.
class StringSink : public ByteSink {
 public:
  bool Write(std::string_view bytes) override {
    bytes_.append(bytes);
    return true;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// Takes `good_writes` writes, keeping their bytes, and fails every write
// after them.
class FailingSink : public ByteSink {
 public:
  explicit FailingSink(int good_writes) : good_writes_(good_writes) {}

  bool Write(std::string_view bytes) override {
    if (good_writes_ <= 0) return false;
    --good_writes_;
    bytes_.append(bytes);
    return true;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  int good_writes_;
  std::string bytes_;
};

}  // namespace rcpcnv

#endif  // RCPCNV_COMMON_TEST_DOUBLES_H_
