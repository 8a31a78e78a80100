// Buffered text output. The output file, the progress stream and the console
// are each written through one fixed buffer, so a recipe block costs no
// system call of its own. A failed write is remembered: everything after it
// is dropped, and the owner asks ok() at the points where the run may stop.

#ifndef RCPCNV_COMMON_BUFFERED_WRITER_H_
#define RCPCNV_COMMON_BUFFERED_WRITER_H_

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/bounded_text.h"
#include "common/byte_stream.h"

namespace rcpcnv {

// Every line the converter writes ends with CR LF.
inline constexpr std::string_view kLineEnd = "\r\n";

// The most bytes a piece of BufferedWriter::AppendLineOf puts down, known
// from its type alone: a bounded text its capacity, a character one, and a
// constant text, a character array that a zero ends, its characters. Other
// types have none, and a std::string_view cannot be a piece.
template <typename Piece>
struct MostBytesOf;
template <std::size_t N>
struct MostBytesOf<BoundedText<N>> {
  static constexpr std::size_t value = N;
};
template <>
struct MostBytesOf<char> {
  static constexpr std::size_t value = 1;
};
template <std::size_t N>
struct MostBytesOf<char[N]> {
  static constexpr std::size_t value = N - 1;
};

class BufferedWriter {
 public:
  // Each write to the system costs a call into the kernel besides the copy,
  // so the pieces are large.
  static constexpr std::size_t kBufferSize = 128 * 1024;
  // The most a writer can be given. Only what a writer uses of its buffer
  // takes memory.
  static constexpr std::size_t kLargestBufferSize = 2 * kBufferSize;

  // Buffers `capacity` bytes at most before writing them to `sink`, which
  // must outlive the writer. REQUIRES: 0 < capacity <= kLargestBufferSize.
  explicit BufferedWriter(ByteSink& sink, std::size_t capacity = kBufferSize)
      : sink_(sink), capacity_(capacity) {
    assert(capacity > 0 && capacity <= kLargestBufferSize);
  }
  BufferedWriter(const BufferedWriter&) = delete;
  BufferedWriter& operator=(const BufferedWriter&) = delete;

  // Buffers `text`, flushing the buffer first when it has no room for it.
  // After a failed write the buffer still fills, but nothing reaches the
  // sink again: Flush writes only while ok().
  void Append(std::string_view text);
  // A bounded text is copied whole, its unused characters too, so that the
  // copy has a size known when compiling (see BoundedText::Append); they
  // are overwritten by what comes next.
  template <std::size_t N>
  void Append(const BoundedText<N>& text) {
    if (N > capacity_ - used_) return AppendOverflowing(text.view());
    CopyInPieces<N>(buffer_.data() + used_, text.data());
    used_ += text.size();
  }
  void Append(char c) { Append(std::string_view(&c, 1)); }
  void EndLine() { Append(kLineEnd); }
  void AppendLine(std::string_view text) {
    Append(text);
    EndLine();
  }
  template <std::size_t N>
  void AppendLine(const BoundedText<N>& text) {
    Append(text);
    EndLine();
  }

  // Appends `pieces` (bounded texts, characters and constant texts, see
  // MostBytesOf) and a line end. Where the buffer has room for the most the
  // pieces can hold, summed from their types, the line is put together in
  // the buffer itself, bounded texts copied whole with sizes known when
  // compiling, for one check of the room left instead of one per piece;
  // otherwise the pieces are appended one by one.
  template <typename... Pieces>
  void AppendLineOf(const Pieces&... pieces) {
    constexpr std::size_t kRoom =
        (MostBytesOf<Pieces>::value + ... + kLineEnd.size());
    if (kRoom <= capacity_ - used_) {
      char* const line = buffer_.data() + used_;
      char* at = line;
      ((at = Put(at, pieces)), ...);
      at = Put(at, kLineEnd);
      used_ += static_cast<std::size_t>(at - line);
      assert(used_ <= capacity_);
      return;
    }
    (AppendPiece(pieces), ...);
    EndLine();
  }

  // Hands everything buffered to the sink. Returns ok().
  [[nodiscard]] bool Flush();

  // False once a write to the sink has failed.
  bool ok() const { return ok_; }

 private:
  // The pieces of AppendLineOf: each is copied to `at`, and where its copy
  // ends is returned.
  static char* Put(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
  }
  static char* Put(char* at, char c) {
    *at = c;
    return at + 1;
  }
  template <std::size_t N>
  static char* Put(char* at, const BoundedText<N>& text) {
    CopyInPieces<N>(at, text.data());
    return at + text.size();
  }
  template <std::size_t N>
  static char* Put(char* at, const char (&text)[N]) {
    return Put(at, std::string_view(text, N - 1));
  }

  // The same pieces appended one at a time.
  template <typename Piece>
  void AppendPiece(const Piece& piece) {
    Append(piece);
  }
  template <std::size_t N>
  void AppendPiece(const char (&text)[N]) {
    Append(std::string_view(text, N - 1));
  }

  // Flushes the buffer, then buffers `text` or, if it is larger than the
  // buffer, writes it straight to the sink.
  void AppendOverflowing(std::string_view text);

  ByteSink& sink_;
  std::size_t capacity_;
  std::array<char, kLargestBufferSize> buffer_;
  std::size_t used_ = 0;
  bool ok_ = true;
};

}  // namespace rcpcnv

#endif  // RCPCNV_COMMON_BUFFERED_WRITER_H_
