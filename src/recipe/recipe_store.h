// The one recipe being converted. The input side fills it from one record,
// the output side normalises and writes it, and the run empties it again
// before the next record. Its tables have fixed capacities, so converting a
// collection never allocates.

#ifndef RCPCNV_RECIPE_RECIPE_STORE_H_
#define RCPCNV_RECIPE_RECIPE_STORE_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/bounded_text.h"
#include "common/real40.h"

namespace rcpcnv {

// Ingredients and directions share this many entries in all.
inline constexpr int kStoreCapacity = 100;
inline constexpr int kCategorySlots = 3;

using RecipeTitle = BoundedText<60>;
using CategoryName = BoundedText<11>;
using UnitCode = BoundedText<2>;
using UnitWord = BoundedText<15>;
using IngredientText = BoundedText<28>;
using DirectionLine = BoundedText<75>;
// The servings field as the export gives it, cut to the import format's
// four digits.
using ServingsText = BoundedText<4>;

// The servings a recipe gets when its count is missing or unusable.
inline constexpr std::uint16_t kDefaultServings = 1;

struct IngredientEntry {
  Quantity quantity;  // zero means no amount
  // The first two characters of the unit text until normalising turns it
  // into one of the import format's codes.
  UnitCode unit_code;
  UnitWord unit_word;  // the first 15 characters of the unit text
  IngredientText text;
  // Set by normalising: the code a short unit word gave when it had to
  // become "ea", which the progress stream announces; nothing when no
  // warning is due.
  std::optional<UnitCode> invalid_unit;
};

struct RecipeStore {
  RecipeTitle title;
  // Slots are taken from the first upwards; an empty slot holds no category.
  std::array<CategoryName, kCategorySlots> categories;
  std::uint16_t servings = 0;
  ServingsText servings_text;
  int direction_count = 0;
  int ingredient_count = 0;
  // Entries 0 .. ingredient_count - 1 and 0 .. direction_count - 1 are in
  // use, in the order they were added. The entries after them hold what
  // earlier recipes left there, which no one reads.
  std::array<IngredientEntry, kStoreCapacity> ingredients;
  std::array<DirectionLine, kStoreCapacity> directions;
};

// Empties the store for the next recipe: no category, ingredient or
// direction. The entries keep their contents until they are taken again.
void ClearRecipe(RecipeStore& store);

// The next ingredient entry, now in use, or nullptr once ingredients and
// directions together fill kStoreCapacity entries. The caller sets every
// part of it: it holds what an earlier recipe left there.
IngredientEntry* TakeIngredient(RecipeStore& store);

// The next direction entry, now in use, or nullptr when the store is full
// (see TakeIngredient). The caller sets it.
DirectionLine* TakeDirection(RecipeStore& store);

// Appends an ingredient, its texts cut to their capacities (the unit code to
// the unit text's first two characters); it is dropped when the store is
// full.
void AddIngredient(RecipeStore& store, Quantity quantity,
                   std::string_view unit_text, std::string_view text);

}  // namespace rcpcnv

#endif  // RCPCNV_RECIPE_RECIPE_STORE_H_
