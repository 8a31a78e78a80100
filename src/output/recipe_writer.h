// Writing the recipe in the store as one block of the import format.

#ifndef RCPCNV_OUTPUT_RECIPE_WRITER_H_
#define RCPCNV_OUTPUT_RECIPE_WRITER_H_

#include "common/buffered_writer.h"
#include "output/unit_codes.h"
#include "quantity/quantity_cache.h"
#include "recipe/recipe_store.h"

namespace rcpcnv {

// Appends the block for the recipe in `store` to `output`, tidying the store
// in place (categories, servings, ingredients, directions) and formatting
// quantities through `quantities`; unit warnings go to `progress`.
// REQUIRES: `codes` was filled by InitUnitCodes.
void WriteRecipe(RecipeStore& store, const UnitCodeTable& codes,
                 QuantityCache& quantities, BufferedWriter& output,
                 BufferedWriter& progress);

}  // namespace rcpcnv

#endif  // RCPCNV_OUTPUT_RECIPE_WRITER_H_
