// Where the converter's bytes come from and go to. The conversion core reads
// a ByteSource and writes ByteSinks, so it runs the same on files, on the
// standard streams and, in tests, on memory (common/test_doubles.h).

#ifndef RCPCNV_COMMON_BYTE_STREAM_H_
#define RCPCNV_COMMON_BYTE_STREAM_H_

#include <cstddef>
#include <span>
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

}  // namespace rcpcnv

#endif  // RCPCNV_COMMON_BYTE_STREAM_H_
