// Rewrapping a recipe's direction texts into lines of the import format.

#ifndef RCPCNV_OUTPUT_DIRECTION_REFLOW_H_
#define RCPCNV_OUTPUT_DIRECTION_REFLOW_H_

#include "common/bounded_text.h"
#include "common/buffered_writer.h"
#include "recipe/recipe_store.h"

namespace rcpcnv {

// Two neighbouring direction lines joined by one space.
using ReflowText = BoundedText<150>;

// The texts the reflow works in: the joins on the way, and each line as it
// is written. What they held before does not matter, and their contents
// afterwards mean nothing. One lives as long as the writer, so that none is
// made and zeroed for each recipe.
struct ReflowWork {
  ReflowText joined;
  DirectionLine line;
};

// Joins the direction lines with one space each, breaks them again at
// spaces into lines of at most 74 characters (the last at most 75), and
// appends each line to `output` after two blanks as soon as it is made; the
// store's entries are only read. Never makes more lines than there are
// entries. A single line is left as it is, leading spaces included.
void ReflowDirections(const RecipeStore& store, ReflowWork& work,
                      BufferedWriter& output);

}  // namespace rcpcnv

#endif  // RCPCNV_OUTPUT_DIRECTION_REFLOW_H_
