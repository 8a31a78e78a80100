// For tests only: filling a store's directions from plain texts, as the
// field mapping fills them from the record's fields.

#ifndef RCPCNV_RECIPE_RECIPE_STORE_TESTING_H_
#define RCPCNV_RECIPE_RECIPE_STORE_TESTING_H_

#include <string_view>

#include "recipe/recipe_store.h"

namespace rcpcnv {

// Appends a direction line, cut to its capacity, or drops it when the store
// is full.
inline void AddDirection(RecipeStore& store, std::string_view text) {
  if (DirectionLine* line = TakeDirection(store)) line->Assign(text);
}

}  // namespace rcpcnv

#endif  // RCPCNV_RECIPE_RECIPE_STORE_TESTING_H_
