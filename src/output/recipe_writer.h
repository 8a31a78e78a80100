// Writing the recipe in the store as one block of the import format.

#ifndef RCPCNV_OUTPUT_RECIPE_WRITER_H_
#define RCPCNV_OUTPUT_RECIPE_WRITER_H_

#include "common/buffered_writer.h"
#include "output/direction_reflow.h"
#include "output/unit_codes.h"
#include "quantity/quantity_cache.h"
#include "recipe/recipe_store.h"

namespace rcpcnv {

// Writes the recipes of one run. It owns the cache that the ingredient
// quantities are formatted through and the work text of the direction
// reflow, so one writer serves a whole run.
class RecipeWriter {
 public:
  // `codes` must be filled by InitUnitCodes; it and both writers must
  // outlive this writer.
  RecipeWriter(const UnitCodeTable& codes, BufferedWriter& output,
               BufferedWriter& progress)
      : codes_(codes), output_(output), progress_(progress) {}
  RecipeWriter(const RecipeWriter&) = delete;
  RecipeWriter& operator=(const RecipeWriter&) = delete;

  // Appends the block for the recipe in `store` to the output, tidying the
  // store in place (categories, servings, ingredients); unit warnings go to
  // the progress stream.
  void WriteRecipe(RecipeStore& store);

 private:
  void WriteIngredients(RecipeStore& store);

  const UnitCodeTable& codes_;
  QuantityFormatCache quantities_;
  ReflowText reflow_text_;
  BufferedWriter& output_;
  BufferedWriter& progress_;
};

}  // namespace rcpcnv

#endif  // RCPCNV_OUTPUT_RECIPE_WRITER_H_
