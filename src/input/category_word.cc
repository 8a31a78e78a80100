/*
 * Measures the category word in two interchangeable ways, a plain character search and one
 * sixteen-byte comparison, with one entry function that picks between them.
 */
#include "input/category_word.h"

#include <bit>

#include "input/record_fields.h"
#include "recipe/recipe_store.h"

namespace rcpcnv {
namespace {

std::size_t KeptSize(std::string_view field) {
  return field.size() < CategoryName::kCapacity ? field.size()
                                                : CategoryName::kCapacity;
}

}  // namespace

std::size_t CategoryWordSizeByBytes(std::string_view field) {
  const std::string_view kept = field.substr(0, KeptSize(field));
  const std::size_t blank = kept.find(' ');
  return blank == std::string_view::npos ? kept.size() : blank;
}

#if RCPCNV_SSE2
std::size_t CategoryWordSizeBySse2(std::string_view field) {
  static_assert(CategoryName::kCapacity < sizeof(__m128i) &&
                sizeof(__m128i) <= FieldText::kCapacity);
  const __m128i bytes =
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(field.data()));
  const auto blanks = static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '))));
  // The bit added at the kept size is a stop: blanks behind it cannot win, and the mask is never
  // zero. "Main Dishes" has bits 4 and 11 set and gives 4; "Soups" has bit 5 as its lowest and
  // gives 5.
  return static_cast<std::size_t>(
      std::countr_zero(blanks | (1u << KeptSize(field))));
}
#endif

std::size_t CategoryWordSize(std::string_view field) {
  return RCPCNV_VECTOR_OR_PORTABLE(CategoryWordSizeBySse2,
                                   CategoryWordSizeByBytes)(field);
}

}  // namespace rcpcnv
