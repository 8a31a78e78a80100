// Cutting one ingredient field, such as 1-1/2 c. sugar, packed, into its
// quantity text, unit text and ingredient text, and adding the ingredient to
// the recipe store.

#ifndef RCPCNV_INPUT_INGREDIENT_SPLITTER_H_
#define RCPCNV_INPUT_INGREDIENT_SPLITTER_H_

#include <string_view>

#include "common/bounded_text.h"
#include "quantity/quantity_cache.h"
#include "recipe/recipe_store.h"

namespace rcpcnv {

struct IngredientParts {
  BoundedText<8> quantity_text;
  BoundedText<15> unit_text;
  BoundedText<28> ingredient_text;
};

// Returns the three texts of `field`, each cut to its capacity. A field that
// begins with a digit, "-" or "/" gives its leading run of those characters
// together with the one character that ended it, then its next word with the
// blank or "." that ended it, then the rest (empty when only one character is
// left). Any other field gives the quantity text "1", the unit text "x " and
// its text from the second character on, leading blanks removed ("?" when
// there is no second character). REQUIRES: field is not empty.
IngredientParts SplitIngredientField(std::string_view field);

// Splits `field`, reads its quantity through `quantities` (0 when the text is
// not a quantity) and adds the ingredient to `store`. REQUIRES: field is not
// empty.
void MapIngredientField(std::string_view field, QuantityCache& quantities,
                        RecipeStore& store);

}  // namespace rcpcnv

#endif  // RCPCNV_INPUT_INGREDIENT_SPLITTER_H_
