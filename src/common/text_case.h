// Letter case. Only the 26 ASCII letters change case; every other byte,
// bytes above 127 included, passes through unchanged.

#ifndef RCPCNV_COMMON_TEXT_CASE_H_
#define RCPCNV_COMMON_TEXT_CASE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/bounded_text.h"
#include "common/vector_isa.h"

namespace rcpcnv {

// Each byte's value with the 26 letters from `from` on moved to the 26 from
// `to` on, every other byte as it is.
constexpr std::array<char, 256> CaseTable(char from, char to) {
  std::array<char, 256> table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    const auto c = static_cast<char>(i);
    table[i] =
        c >= from && c < from + 26 ? static_cast<char>(c - from + to) : c;
  }
  return table;
}
inline constexpr std::array<char, 256> kUpperChars = CaseTable('a', 'A');
inline constexpr std::array<char, 256> kLowerChars = CaseTable('A', 'a');

// "a" to "z" become "A" to "Z", by a look-up in place of a choice.
constexpr char UpperChar(char c) {
  return kUpperChars[static_cast<unsigned char>(c)];
}

// "A" to "Z" become "a" to "z", as UpperChar does it.
constexpr char LowerChar(char c) {
  return kLowerChars[static_cast<unsigned char>(c)];
}

// Eight characters side by side, one per byte of a 64-bit word; which byte
// holds which character does not matter to the functions below.
using EightChars = std::uint64_t;
inline constexpr EightChars kEachByte = 0x0101010101010101;

// LowerChar on each of the eight characters at once. Each byte's low seven
// bits are compared with "A" and "Z" by additions that cannot carry into the
// next byte; a byte above 127 is no letter and stays as it is.
constexpr EightChars LowerEightChars(EightChars chars) {
  const EightChars low_bits = chars & (0x7f * kEachByte);
  const EightChars from_a = low_bits + (0x80 - 'A') * kEachByte;
  const EightChars beyond_z = low_bits + (0x80 - 'Z' - 1) * kEachByte;
  const EightChars upper = from_a & ~beyond_z & ~chars & (0x80 * kEachByte);
  return chars | (upper >> 2);  // bit 7 to bit 5: 'A' + 32 is 'a'
}

// Lower-casing a run of characters whose length is known when compiling: a
// kernel (common/vector_isa.h) whose every caller goes through LowerChars.
// A version lowers the run in groups, each read and written whole, the last
// overlapping the one before where kCount is no multiple of the group
// (lowering a character twice lowers it once): no loop over a size and no
// tail a character at a time. The last group is read before any is written,
// as a read of bytes partly written just before waits for that write.

// The portable version: eight characters at a time in a 64-bit word, fewer
// than eight one at a time.
template <std::size_t kCount>
void LowerCharsByWords(char* chars) {
  constexpr std::size_t kGroup = sizeof(EightChars);
  if constexpr (kCount < kGroup) {
    for (std::size_t i = 0; i < kCount; ++i) chars[i] = LowerChar(chars[i]);
  } else {
    constexpr std::size_t kLast = kCount - kGroup;
    EightChars group;
    std::memcpy(&group, chars + kLast, sizeof group);
    const EightChars last = LowerEightChars(group);
    for (std::size_t at = 0; at < kLast; at += kGroup) {
      std::memcpy(&group, chars + at, sizeof group);
      group = LowerEightChars(group);
      std::memcpy(chars + at, &group, sizeof group);
    }
    std::memcpy(chars + kLast, &last, sizeof last);
  }
}

#if RCPCNV_SSE2
// LowerChar on sixteen characters at once. Moved by 128 - "A", the bytes "A"
// to "Z" are the only ones at the bottom of the signed range, below -128 +
// 26; every other byte, those above 127 included, stays as it is. One
// comparison so, in place of one with "A" and one with "Z".
inline __m128i LowerSixteenChars(__m128i chars) {
  constexpr int kLetters = 'Z' - 'A' + 1;
  const __m128i moved =
      _mm_add_epi8(chars, _mm_set1_epi8(static_cast<char>(0x80 - 'A')));
  const __m128i upper = _mm_cmplt_epi8(moved, _mm_set1_epi8(-128 + kLetters));
  return _mm_or_si128(chars, _mm_and_si128(upper, _mm_set1_epi8('a' - 'A')));
}

// Sixteen characters at a time where there are sixteen; fewer as the
// portable version does it.
template <std::size_t kCount>
void LowerCharsBySse2(char* chars) {
  constexpr std::size_t kGroup = sizeof(__m128i);
  if constexpr (kCount < kGroup) {
    LowerCharsByWords<kCount>(chars);
  } else {
    constexpr std::size_t kLast = kCount - kGroup;
    const auto group_at = [chars](std::size_t at) {
      return reinterpret_cast<__m128i*>(chars + at);
    };
    const __m128i last = LowerSixteenChars(_mm_loadu_si128(group_at(kLast)));
    for (std::size_t at = 0; at < kLast; at += kGroup) {
      _mm_storeu_si128(group_at(at),
                       LowerSixteenChars(_mm_loadu_si128(group_at(at))));
    }
    _mm_storeu_si128(group_at(kLast), last);
  }
}
#endif

// Lower-cases the kCount characters from `chars` on: "A" to "Z" become "a"
// to "z", as LowerChar does it.
template <std::size_t kCount>
void LowerChars(char* chars) {
  return RCPCNV_VECTOR_OR_PORTABLE(LowerCharsBySse2<kCount>,
                                   LowerCharsByWords<kCount>)(chars);
}

// Returns a copy of `text` with every character upper-cased.
template <std::size_t N>
BoundedText<N> UpperText(const BoundedText<N>& text) {
  BoundedText<N> upper = text;
  const std::size_t size = upper.size();
  for (std::size_t i = 0; i < size; ++i) upper[i] = UpperChar(upper[i]);
  return upper;
}

// True when UpperText(text) equals `upper`, compared character by character
// without a copy of the text.
template <std::size_t N>
bool UpperTextEquals(const BoundedText<N>& text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (std::size_t i = 0; i < upper.size(); ++i) {
    if (UpperChar(text[i]) != upper[i]) return false;
  }
  return true;
}

// Upper-cases the first character of `text` and lower-cases all others.
// All N characters are lowered, those past the size too, which are no part
// of the text: the same groups for every size, and no loop over it. Most
// categories are empty, and are left so without that work.
template <std::size_t N>
void CapitaliseText(BoundedText<N>& text) {
  if (text.empty()) return;
  char* const chars = text.data();
  LowerChars<N>(chars);
  chars[0] = UpperChar(chars[0]);
}

}  // namespace rcpcnv

#endif  // RCPCNV_COMMON_TEXT_CASE_H_
