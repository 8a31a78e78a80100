// Letter case. Only the 26 ASCII letters change case; every other byte,
// bytes above 127 included, passes through unchanged.

#ifndef RCPCNV_COMMON_TEXT_CASE_H_
#define RCPCNV_COMMON_TEXT_CASE_H_

#include <cstddef>

#include "common/bounded_text.h"

namespace rcpcnv {

// "a" to "z" become "A" to "Z".
constexpr char UpperChar(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// "A" to "Z" become "a" to "z".
constexpr char LowerChar(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Returns a copy of `text` with every character upper-cased.
template <std::size_t N>
BoundedText<N> UpperText(const BoundedText<N>& text) {
  BoundedText<N> upper = text;
  const std::size_t size = upper.size();
  for (std::size_t i = 0; i < size; ++i) upper[i] = UpperChar(upper[i]);
  return upper;
}

// Upper-cases the first character of `text` and lower-cases all others.
// Every ingredient text goes through here. Taking the first character out of
// the loop took a whole conversion from 38.6 to 38.0 instructions per input
// byte, and reading the size once from 30.1 to 29.6: for all the compiler
// knows, a character written could change it (callgrind, 1 MB synthetic
// collection).
template <std::size_t N>
void CapitaliseText(BoundedText<N>& text) {
  const std::size_t size = text.size();
  if (size == 0) return;
  text[0] = UpperChar(text[0]);
  for (std::size_t i = 1; i < size; ++i) text[i] = LowerChar(text[i]);
}

}  // namespace rcpcnv

#endif  // RCPCNV_COMMON_TEXT_CASE_H_
