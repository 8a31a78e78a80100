// Rewrapping a recipe's direction texts into lines of the import format.

#ifndef RCPCNV_OUTPUT_DIRECTION_REFLOW_H_
#define RCPCNV_OUTPUT_DIRECTION_REFLOW_H_

#include "common/bounded_text.h"
#include "recipe/recipe_store.h"

namespace rcpcnv {

// Two neighbouring direction lines joined by one space.
using ReflowText = BoundedText<150>;

// Joins the direction lines with one space each and breaks them again at
// spaces into lines of at most 74 characters (the last at most 75). Never
// adds a line: direction_count only shrinks or stays. A single line is left
// as it is, leading spaces included. `work` holds the joins on the way; what
// it held before does not matter, and its contents afterwards mean nothing.
void ReflowDirections(RecipeStore& store, ReflowText& work);

}  // namespace rcpcnv

#endif  // RCPCNV_OUTPUT_DIRECTION_REFLOW_H_
