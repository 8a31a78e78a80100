#include "recipe/recipe_store.h"

#include <cassert>
#include <cstddef>

namespace rcpcnv {
namespace {

bool StoreFull(const RecipeStore& store) {
  return store.ingredient_count + store.direction_count >= kStoreCapacity;
}

}  // namespace

// Every part of an entry is set when it is taken again, so emptying the
// entries a recipe used is not needed.
void ClearRecipe(RecipeStore& store) {
  for (CategoryName& slot : store.categories) slot.Clear();
  store.ingredient_count = 0;
  store.direction_count = 0;
}

IngredientEntry* TakeIngredient(RecipeStore& store) {
  if (StoreFull(store)) return nullptr;
  return &store.ingredients[static_cast<std::size_t>(store.ingredient_count++)];
}

DirectionLine* TakeDirection(RecipeStore& store) {
  if (StoreFull(store)) return nullptr;
  return &store.directions[static_cast<std::size_t>(store.direction_count++)];
}

void AddIngredient(RecipeStore& store, Quantity quantity,
                   std::string_view unit_text, std::string_view text) {
  if (IngredientEntry* entry = TakeIngredient(store)) {
    entry->quantity = quantity;
    entry->unit_word.Assign(unit_text);
    entry->unit_code.Assign(unit_text);
    entry->text.Assign(text);
  }
}

}  // namespace rcpcnv
