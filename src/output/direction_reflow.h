// Rewrapping a recipe's direction texts into lines of the import format.

#ifndef RCPCNV_OUTPUT_DIRECTION_REFLOW_H_
#define RCPCNV_OUTPUT_DIRECTION_REFLOW_H_

#include "common/bounded_text.h"
#include "common/buffered_writer.h"
#include "recipe/recipe_store.h"

namespace rcpcnv {

// Two neighbouring direction lines joined by one space.
using ReflowText = BoundedText<150>;

// Joins the direction lines with one space each, breaks them again at
// spaces into lines of at most 74 characters (the last at most 75), and
// appends each line to `output` after two blanks as soon as it is made; the
// store's entries are only read. Never makes more lines
// than there are entries. A single line is left as it is, leading spaces
// included. `work` holds the joins on the way; what it held before does not
// matter, and its contents afterwards mean nothing.
void ReflowDirections(const RecipeStore& store, ReflowText& work,
                      BufferedWriter& output);

}  // namespace rcpcnv

#endif  // RCPCNV_OUTPUT_DIRECTION_REFLOW_H_
