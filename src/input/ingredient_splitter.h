// Cutting one ingredient field, such as 1-1/2 c. sugar, packed, into its
// quantity text, unit text and ingredient text, and adding the ingredient to
// the recipe store.

#ifndef RCPCNV_INPUT_INGREDIENT_SPLITTER_H_
#define RCPCNV_INPUT_INGREDIENT_SPLITTER_H_

#include <string_view>

#include "common/bounded_text.h"
#include "recipe/recipe_store.h"

namespace rcpcnv {

struct IngredientParts {
  BoundedText<8> quantity_text;
  BoundedText<15> unit_text;
  BoundedText<28> ingredient_text;
};

// Returns the three texts of `field`. REQUIRES: field is not empty.
IngredientParts SplitIngredientField(std::string_view field);

// Splits `field`, reads its quantity (0 when the text is not a quantity) and
// adds the ingredient to `store`. REQUIRES: field is not empty.
void MapIngredientField(std::string_view field, RecipeStore& store);

}  // namespace rcpcnv

#endif  // RCPCNV_INPUT_INGREDIENT_SPLITTER_H_
