#include "recipe/recipe_store.h"

#include <cassert>
#include <cstddef>

namespace rcpcnv {
namespace {

bool StoreFull(const RecipeStore& store) {
  return store.ingredient_count + store.direction_count >= kStoreCapacity;
}

// The next direction entry, now in use, or nullptr when the store is full.
DirectionLine* TakeDirection(RecipeStore& store) {
  if (StoreFull(store)) return nullptr;
  return &store.directions[static_cast<std::size_t>(store.direction_count++)];
}

// The next ingredient entry, now in use, or nullptr when the store is full.
IngredientEntry* TakeIngredient(RecipeStore& store) {
  if (StoreFull(store)) return nullptr;
  return &store.ingredients[static_cast<std::size_t>(store.ingredient_count++)];
}

}  // namespace

void ClearCategories(RecipeStore& store) {
  for (CategoryName& slot : store.categories) slot.Clear();
}

// Every part of an entry is set when AddIngredient takes it, so emptying
// the entries a recipe used is not needed.
void ClearIngredients(RecipeStore& store) { store.ingredient_count = 0; }

// The same holds for the direction entries.
void ClearDirections(RecipeStore& store) { store.direction_count = 0; }

void AddIngredient(RecipeStore& store, Quantity quantity,
                   std::string_view unit_text, std::string_view text) {
  if (IngredientEntry* entry = TakeIngredient(store)) {
    entry->quantity = quantity;
    entry->unit_word.Assign(unit_text);
    entry->unit_code.Assign(unit_text);
    entry->text.Assign(text);
  }
}

void AddPaddedIngredient(RecipeStore& store, Quantity quantity,
                         std::string_view unit_text, std::string_view text) {
  assert(unit_text.size() <= UnitWord::kCapacity &&
         text.size() <= IngredientText::kCapacity);
  if (IngredientEntry* entry = TakeIngredient(store)) {
    entry->quantity = quantity;
    entry->unit_word.AssignFittingFromPadded(unit_text);
    entry->unit_code.AssignFromPadded(unit_text);
    entry->text.AssignFittingFromPadded(text);
  }
}

void AddDirection(RecipeStore& store, std::string_view text) {
  if (DirectionLine* line = TakeDirection(store)) line->Assign(text);
}

void AddDirectionField(RecipeStore& store, std::string_view text) {
  if (DirectionLine* line = TakeDirection(store)) {
    line->AssignFromPadded<FieldText::kCapacity>(text);
  }
}

}  // namespace rcpcnv
