#include "output/ingredient_case.h"

#include <bit>
#include <cstdint>
#include <string_view>

#include "common/text_case.h"

namespace rcpcnv {

// Case cannot move a " -", so it is looked for after the capitals are set.
std::size_t CapitaliseFindingDashByBytes(IngredientText& text) {
  CapitaliseText(text);
  return text.view().find(" -");
}

#if RCPCNV_SSE2
namespace {

// LowerChar on sixteen characters at once. Moved by 128 - "A", the bytes
// "A" to "Z" are the only ones at the bottom of the signed range, below
// -128 + 26; every other byte, those above 127 included, stays as it is.
// One comparison so, in place of one with "A" and one with "Z".
__m128i LowerSixteen(__m128i chars) {
  constexpr int kLetters = 'Z' - 'A' + 1;
  const __m128i moved =
      _mm_add_epi8(chars, _mm_set1_epi8(static_cast<char>(0x80 - 'A')));
  const __m128i upper = _mm_cmplt_epi8(moved, _mm_set1_epi8(-128 + kLetters));
  return _mm_or_si128(chars, _mm_and_si128(upper, _mm_set1_epi8('a' - 'A')));
}

// One bit per character of the group, bit i for character i, set where the
// character is `c`.
std::uint32_t Where(__m128i chars, char c) {
  return static_cast<std::uint32_t>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(chars, _mm_set1_epi8(c))));
}

}  // namespace

// All 28 characters are lower-cased, those past the end of the text too:
// they are no part of it. The two groups overlap by four characters, which
// both lower-case alike.
std::size_t CapitaliseFindingDashBySse2(IngredientText& text) {
  constexpr std::size_t kGroup = sizeof(__m128i);
  constexpr std::size_t kSecond = IngredientText::kCapacity - kGroup;
  static_assert(kSecond <= kGroup && kGroup <= IngredientText::kCapacity);
  char* const chars = text.data();
  const __m128i first =
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars));
  const __m128i second =
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + kSecond));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(chars + kSecond),
                   LowerSixteen(second));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(chars), LowerSixteen(first));
  const std::size_t size = text.size();
  if (size == 0) return std::string_view::npos;
  chars[0] = UpperChar(chars[0]);

  // Most texts hold no dash after their first character, and their blanks
  // are not looked for.
  const std::uint32_t after_first = (std::uint32_t{1} << size) - 2;
  const std::uint32_t dashes =
      (Where(first, '-') | Where(second, '-') << kSecond) & after_first;
  if (dashes == 0) return std::string_view::npos;
  const std::uint32_t blanks = Where(first, ' ') | Where(second, ' ')
                                                       << kSecond;
  // Bit i + 1 is set where a blank at i is followed by a dash at i + 1.
  const std::uint32_t pairs = (blanks << 1) & dashes;
  if (pairs == 0) return std::string_view::npos;
  return static_cast<std::size_t>(std::countr_zero(pairs)) - 1;
}
#endif

// Two groups of sixteen where SSE2 is there, in place of the eights and a
// tail of characters left over.
std::size_t CapitaliseFindingDash(IngredientText& text) {
  return RCPCNV_VECTOR_OR_PORTABLE(CapitaliseFindingDashBySse2,
                                   CapitaliseFindingDashByBytes)(text);
}

}  // namespace rcpcnv
