// Fixed-capacity texts. Every text the converter handles has a capacity set
// by the import or export format, and cutting a text to that capacity is part
// of the conversion, so it happens silently here and never allocates.

#ifndef RCPCNV_COMMON_BOUNDED_TEXT_H_
#define RCPCNV_COMMON_BOUNDED_TEXT_H_

#include <array>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace rcpcnv {

// Copies N bytes, a number known when compiling, in pieces of 16 bytes (the
// last one overlapping the one before where N is no multiple of 16), which
// the compiler makes single moves; a single copy of N bytes it may make a
// `rep movsb`, with its start-up cost on every copy. REQUIRES: the two
// ranges do not overlap, and N bytes are readable from `from` on.
template <std::size_t N>
void CopyInPieces(char* to, const char* from) {
  constexpr std::size_t kPiece = 16;
  if constexpr (N < kPiece) {
    std::memcpy(to, from, N);
  } else {
    char piece[kPiece];
    for (std::size_t at = 0; at + kPiece <= N; at += kPiece) {
      std::memcpy(piece, from + at, kPiece);
      std::memcpy(to + at, piece, kPiece);
    }
    if constexpr (N % kPiece != 0) {
      std::memcpy(piece, from + N - kPiece, kPiece);
      std::memcpy(to + N - kPiece, piece, kPiece);
    }
  }
}

// Copies the first `n` bytes of `from` to `to`, n <= N <= 32, with two
// copies of a size known when compiling that overlap where n falls between
// two such sizes. Both are read before either is written, so `from` may lie
// at or after `to` in the same text. Only the n bytes are read: a text's
// source may end where it ends. REQUIRES: n <= N.
template <std::size_t N>
void CopyShort(char* to, const char* from, std::size_t n) {
  static_assert(N <= 32);
  const auto copy_twice = [&]<std::size_t kSize>() {
    char head[kSize];
    char tail[kSize];
    std::memcpy(head, from, kSize);
    std::memcpy(tail, from + n - kSize, kSize);
    std::memcpy(to, head, kSize);
    std::memcpy(to + n - kSize, tail, kSize);
  };
  if constexpr (N >= 16) {
    if (n >= 16) return copy_twice.template operator()<16>();
  }
  if constexpr (N >= 8) {
    if (n >= 8) return copy_twice.template operator()<8>();
  }
  if constexpr (N >= 4) {
    if (n >= 4) return copy_twice.template operator()<4>();
  }
  if (n >= 2) return copy_twice.template operator()<2>();
  if (n == 1) to[0] = from[0];
}

// A text of 0 to N single-byte characters held in place. Assigning a longer
// text keeps its first N characters; appending to a full text drops what does
// not fit. Positions are counted from 0.
template <std::size_t N>
class BoundedText {
 public:
  static constexpr std::size_t kCapacity = N;
  // Texts of this capacity or less, unit codes, unit words and ingredient
  // texts among them, are assigned with CopyShort: a call to memmove for a
  // few characters costs more than the copy, and so does a loop over them.
  static constexpr std::size_t kShortCapacity = 32;

  constexpr BoundedText() = default;
  explicit BoundedText(std::string_view text) { Assign(text); }

  // Replaces the text by the first N characters of `text`, which may be a view
  // of this text itself.
  void Assign(std::string_view text) {
    size_ = text.size() < N ? text.size() : N;
    if constexpr (N <= kShortCapacity) {
      CopyShort<N>(chars_.data(), text.data(), size_);
    } else if (size_ > 0) {
      // An empty view may have no data at all, which memmove must not see.
      std::memmove(chars_.data(), text.data(), size_);
    }
  }

  // Does what Assign(text.view()) does; where all M characters of `text`
  // fit and it is no short text, they are all copied, the unused ones too,
  // for the reason given at Append(const BoundedText<M>&). REQUIRES: `text`
  // is not this text.
  template <std::size_t M>
  void Assign(const BoundedText<M>& text) {
    if constexpr (M > kShortCapacity && M <= N) {
      CopyInPieces<M>(chars_.data(), text.data());
      size_ = text.size();
    } else {
      Assign(text.view());
    }
  }

  // Puts `text` in front; what no longer fits is lost at the end. Short
  // texts move with CopyShort, as in Assign. REQUIRES: `text` is no view of
  // this text.
  void Prepend(std::string_view text) {
    const std::size_t n = text.size() < N ? text.size() : N;
    const std::size_t kept = size_ < N - n ? size_ : N - n;
    if constexpr (N <= kShortCapacity) {
      CopyShort<N>(chars_.data() + n, chars_.data(), kept);
      CopyShort<N>(chars_.data(), text.data(), n);
    } else {
      if (kept > 0) std::memmove(chars_.data() + n, chars_.data(), kept);
      if (n > 0) std::memcpy(chars_.data(), text.data(), n);
    }
    size_ = n + kept;
  }

  void Append(char c) {
    if (size_ < N) chars_[size_++] = c;
  }

  void Append(std::string_view text) {
    std::size_t room = N - size_;
    std::size_t n = text.size() < room ? text.size() : room;
    if (n > 0) std::memcpy(chars_.data() + size_, text.data(), n);
    size_ += n;
  }

  // Where the whole of `text`'s capacity fits, all M characters are copied,
  // the unused ones too: a copy of a size known when compiling is a few
  // moves in place of a call to memcpy.
  template <std::size_t M>
  void Append(const BoundedText<M>& text) {
    if (M > N - size_) return Append(text.view());
    CopyInPieces<M>(chars_.data() + size_, text.data());
    size_ += text.size();
  }

  // A view is padded to M when M bytes are readable from its data() on,
  // those after its end included, so that it can be copied whole, with a
  // size known when compiling, as Append(const BoundedText<M>&) does. Does
  // what Assign(text) does for such a view, copying M characters whatever
  // its size. REQUIRES: M <= N, and `text` is padded to M by bytes that are
  // not this text's own.
  template <std::size_t M = N>
  void AssignFromPadded(std::string_view text) {
    static_assert(M <= N);
    CopyInPieces<M>(chars_.data(), text.data());
    size_ = text.size() < M ? text.size() : M;
  }

  // Does what AssignFromPadded does, for a text known to fit, with no cut
  // to compute. REQUIRES: what AssignFromPadded requires, and
  // text.size() <= M.
  template <std::size_t M = N>
  void AssignFittingFromPadded(std::string_view text) {
    static_assert(M <= N);
    assert(text.size() <= M);
    CopyInPieces<M>(chars_.data(), text.data());
    size_ = text.size();
  }

  void Clear() { size_ = 0; }

  // Drops the first `n` characters. REQUIRES: n <= size().
  void RemovePrefix(std::size_t n) {
    assert(n <= size_);
    Assign(view().substr(n));
  }

  // Keeps the first `n` characters. REQUIRES: n <= size().
  void Truncate(std::size_t n) {
    assert(n <= size_);
    size_ = n;
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  bool full() const { return size_ == N; }
  std::string_view view() const { return {chars_.data(), size_}; }
  // All N characters; those from size() on are left over from earlier
  // texts or zero.
  const char* data() const { return chars_.data(); }
  // The same N characters, for writing; those written from size() on stay
  // outside the text.
  char* data() { return chars_.data(); }

  char& operator[](std::size_t i) {
    assert(i < size_);
    return chars_[i];
  }
  char operator[](std::size_t i) const {
    assert(i < size_);
    return chars_[i];
  }

  // The texts compared are unit codes and words of a few characters, where
  // a call to memcmp costs more than the comparison.
  friend bool operator==(const BoundedText& a, std::string_view b) {
    if (a.size_ != b.size()) return false;
    for (std::size_t i = 0; i < b.size(); ++i) {
      if (a.chars_[i] != b[i]) return false;
    }
    return true;
  }

 private:
  std::array<char, N> chars_{};
  std::size_t size_ = 0;
};

}  // namespace rcpcnv

#endif  // RCPCNV_COMMON_BOUNDED_TEXT_H_
