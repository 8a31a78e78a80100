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

// One bit per character of the group, bit i for character i, set where the
// character is `c`.
std::uint32_t Where(__m128i chars, char c) {
  return static_cast<std::uint32_t>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(chars, _mm_set1_epi8(c))));
}

}  // namespace

// The blanks and dashes are looked for in the characters as they were read,
// in two groups of sixteen that overlap by four, before they are
// capitalised: case cannot move them. All 28 characters are capitalised as
// CapitaliseText does it, an empty text's too (they are no part of it), so
// that the size is tested once.
std::size_t CapitaliseFindingDashBySse2(IngredientText& text) {
  constexpr std::size_t kGroup = sizeof(__m128i);
  constexpr std::size_t kSecond = IngredientText::kCapacity - kGroup;
  static_assert(kSecond <= kGroup && kGroup <= IngredientText::kCapacity);
  char* const chars = text.data();
  const __m128i first =
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars));
  const __m128i second =
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + kSecond));
  LowerChars<IngredientText::kCapacity>(chars);
  chars[0] = UpperChar(chars[0]);
  const std::size_t size = text.size();
  if (size == 0) return std::string_view::npos;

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

// The blanks and dashes in two groups of sixteen where SSE2 is there, in
// place of a search a character at a time.
std::size_t CapitaliseFindingDash(IngredientText& text) {
  return RCPCNV_VECTOR_OR_PORTABLE(CapitaliseFindingDashBySse2,
                                   CapitaliseFindingDashByBytes)(text);
}

}  // namespace rcpcnv
