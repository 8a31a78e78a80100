// Where the converter's bytes come from and go to. The conversion core reads
// a ByteSource and writes ByteSinks, so it runs the same on files, on the
// standard streams and, in tests, on memory.

#ifndef RCPCNV_COMMON_BYTE_STREAM_H_
#define RCPCNV_COMMON_BYTE_STREAM_H_

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace rcpcnv {

class ByteSource {
 public:
  virtual ~ByteSource() = default;

  // Reads up to buffer.size() bytes into `buffer` and sets *count to the
  // number delivered, 0 at the end of the input. Returns false on failure.
  [[nodiscard]] virtual bool Read(std::span<char> buffer,
                                  std::size_t* count) = 0;
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;

  // Writes all of `bytes`. Returns false on failure.
  [[nodiscard]] virtual bool Write(std::string_view bytes) = 0;
};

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

// Collects everything written into a string; for tests and the fuzzer.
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

}  // namespace rcpcnv

#endif  // RCPCNV_COMMON_BYTE_STREAM_H_
