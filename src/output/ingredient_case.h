// The first rule of ingredient normalisation in one pass over the text:
// capitalise it, and find the " -" that the dash rule mends.

#ifndef RCPCNV_OUTPUT_INGREDIENT_CASE_H_
#define RCPCNV_OUTPUT_INGREDIENT_CASE_H_

#include <cstddef>

#include "common/vector_isa.h"
#include "recipe/recipe_store.h"

namespace rcpcnv {

// Capitalises `text` as CapitaliseText does, and returns the position of
// its first " -" (npos for none), which the case of letters cannot move:
// one pass over the text instead of a second one that searches it.
std::size_t CapitaliseFindingDash(IngredientText& text);

// The same, by CapitaliseText and a search, on every processor.
std::size_t CapitaliseFindingDashByBytes(IngredientText& text);

#if RCPCNV_SSE2
// The same, its blanks and dashes found in two groups of sixteen characters
// that overlap, where the processor has SSE2.
std::size_t CapitaliseFindingDashBySse2(IngredientText& text);
#endif

}  // namespace rcpcnv

#endif  // RCPCNV_OUTPUT_INGREDIENT_CASE_H_
