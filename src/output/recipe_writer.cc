#include "output/recipe_writer.h"

namespace rcpcnv {

void WriteRecipe(RecipeStore& store, const UnitCodeTable& codes,
                 BufferedWriter& output, BufferedWriter& progress) {
  (void)store;
  (void)codes;
  (void)output;
  (void)progress;
}

}  // namespace rcpcnv
