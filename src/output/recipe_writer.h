// Writing the recipe in the store as one block of the import format.

#ifndef RCPCNV_OUTPUT_RECIPE_WRITER_H_
#define RCPCNV_OUTPUT_RECIPE_WRITER_H_

#include <string_view>

#include "common/buffered_writer.h"
#include "output/direction_reflow.h"
#include "output/recipe_normaliser.h"
#include "quantity/quantity_cache.h"
#include "quantity/quantity_formatter.h"
#include "recipe/recipe_store.h"

namespace rcpcnv {

// Writes the recipes of one run. It owns the cache that the ingredient
// quantities are formatted through and the work texts of the direction
// reflow, so one writer serves a whole run.
class RecipeWriter {
 public:
  // Both writers must outlive this writer.
  RecipeWriter(BufferedWriter& output, BufferedWriter& progress)
      : output_(output), progress_(progress) {}
  RecipeWriter(const RecipeWriter&) = delete;
  RecipeWriter& operator=(const RecipeWriter&) = delete;

  // Appends the block for the recipe in `store`, as normalising left it, to
  // the output; the warnings for invalid units go to the progress stream.
  void WriteRecipe(const RecipeStore& store);

  // Normalises the recipe in `store` as normaliser.NormaliseRecipe does and
  // appends its block as WriteRecipe does, each ingredient normalised just
  // before its line is written, in the one loop over the ingredients.
  void NormaliseAndWriteRecipe(const RecipeNormaliser& normaliser,
                               RecipeStore& store);

 private:
  // The block of `store`, each ingredient entry handed to `each_entry` just
  // before its line is written. `Store` is RecipeStore, const or not.
  template <typename Store, typename EachEntry>
  void WriteIngredients(Store& store, EachEntry each_entry);
  template <typename Store, typename EachEntry>
  void WriteBlock(Store& store, EachEntry each_entry);

  QuantityFormatCache quantities_;
  ReflowWork reflow_work_;
  BufferedWriter& output_;
  BufferedWriter& progress_;
};

// Appends one ingredient line: `quantity_column` (the seven columns
// FormatQuantity gives), a space, `unit_code`, a space and `text`, ended by
// CR LF. REQUIRES: unit_code has both characters, as every code that
// normalising leaves has.
void AppendIngredientLine(const QuantityText& quantity_column,
                          const UnitCode& unit_code, const IngredientText& text,
                          BufferedWriter& out);

// Appends the first line of the warning for `refused_code`, the one the
// ingredient line as written follows: Invalid unit (refused_code) changed
// to "ea".
void AppendInvalidUnitLine(const UnitCode& refused_code,
                           BufferedWriter& progress);

}  // namespace rcpcnv

#endif  // RCPCNV_OUTPUT_RECIPE_WRITER_H_
