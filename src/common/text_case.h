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

// Lower-cases the eight characters from `chars` on in one step.
inline void LowerEightAt(char* chars) {
  EightChars group;
  std::memcpy(&group, chars, sizeof group);
  group = LowerEightChars(group);
  std::memcpy(chars, &group, sizeof group);
}

// Lower-cases the characters of `text` from position `from` on, eight at a
// time where eight are left; returns the position where fewer than eight
// are left, for the caller to finish a character at a time.
template <std::size_t N>
std::size_t LowerEightsFrom(BoundedText<N>& text, std::size_t from) {
  std::size_t i = from;
  for (; i + sizeof(EightChars) <= text.size(); i += sizeof(EightChars)) {
    LowerEightAt(text.data() + i);
  }
  return i;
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
// Ingredient, category and title texts go through here, lower-cased eight
// characters at a time. A short text, such as a category, is lowered whole
// from position 1 on, all N characters in groups of eight (the last
// overlapping the one before), with no loop over the size and no tail a
// character at a time: the characters past the size are no part of the
// text.
template <std::size_t N>
void CapitaliseText(BoundedText<N>& text) {
  const std::size_t size = text.size();
  if (size == 0) return;
  if constexpr (N > sizeof(EightChars) && N <= BoundedText<N>::kShortCapacity) {
    char* const chars = text.data();
    for (std::size_t i = 1; i < N; i += sizeof(EightChars)) {
      const std::size_t at =
          i + sizeof(EightChars) <= N ? i : N - sizeof(EightChars);
      LowerEightAt(chars + at);
    }
    chars[0] = UpperChar(chars[0]);
  } else {
    text[0] = UpperChar(text[0]);
    for (std::size_t i = LowerEightsFrom(text, 1); i < size; ++i) {
      text[i] = LowerChar(text[i]);
    }
  }
}

}  // namespace rcpcnv

#endif  // RCPCNV_COMMON_TEXT_CASE_H_
