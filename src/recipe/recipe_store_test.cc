/*
 * Checks how RecipeStore fills, refuses and reuses its entries, working on the public counts and
 * arrays directly. Texts are cut to their capacities, the two tables draw on one shared limit, and
 * clearing resets counts without wiping entries. The last two tests therefore fill, clear and fill
 * again, to catch old contents showing through.
 */
#include "recipe/recipe_store.h"

#include <gtest/gtest.h>

#include <string>

namespace rcpcnv {
namespace {

TEST(RecipeStoreTest, AddIngredientCutsTextsToTheirCapacities) {
  RecipeStore store;
  // The unit text has 19 characters: the word keeps 15 of them and the code 2.
  AddIngredient(store, Quantity(), "heaping-tablespoons", std::string(40, 'a'));
  AddIngredient(store, Quantity(), "c", "flour");
  AddIngredient(store, Quantity(), "", "");
  ASSERT_EQ(store.ingredient_count, 3);
  EXPECT_EQ(store.ingredients[0].unit_word.view(), "heaping-tablesp");
  EXPECT_EQ(store.ingredients[0].unit_code.view(), "he");
  EXPECT_EQ(store.ingredients[0].text.view(), std::string(28, 'a'));
  EXPECT_EQ(store.ingredients[1].unit_word.view(), "c");
  EXPECT_EQ(store.ingredients[1].unit_code.view(), "c");
  EXPECT_TRUE(store.ingredients[2].unit_word.empty());
  EXPECT_TRUE(store.ingredients[2].unit_code.empty());
}

TEST(RecipeStoreTest, AddDirectionKeepsFirst75Characters) {
  RecipeStore store;
  AddDirection(store, std::string(80, 'd'));
  ASSERT_EQ(store.direction_count, 1);
  EXPECT_EQ(store.directions[0].view(), std::string(75, 'd'));
}

TEST(RecipeStoreTest, BothTablesShareOneCapacityOf100) {
  RecipeStore store;
  for (int i = 0; i < 60; ++i) AddDirection(store, "stir");
  // The 60 directions leave room for 40 ingredients, so the last ten calls change nothing.
  for (int i = 0; i < 50; ++i) AddIngredient(store, Quantity(), "c", "milk");
  EXPECT_EQ(store.direction_count, 60);
  EXPECT_EQ(store.ingredient_count, 40);
  AddDirection(store, "dropped");
  EXPECT_EQ(store.direction_count, 60);
  // This entry was never taken, so it shows that the dropped line was not written past the count
  // either.
  EXPECT_EQ(store.directions[60].view(), "");
}

TEST(RecipeStoreTest, ClearingEmptiesEntriesAndCounts) {
  RecipeStore store;
  AddIngredient(store, Quantity::FromInt(2), "lb", "beef");
  AddDirection(store, "Brown the beef.");
  store.categories[0].Assign("Main");
  ClearRecipe(store);
  EXPECT_EQ(store.ingredient_count, 0);
  EXPECT_EQ(store.direction_count, 0);
  EXPECT_TRUE(store.categories[0].empty());
}

// Cleared entries keep what they held, so an entry taken again must hold
// only what the new ingredient or direction gives it, empty parts included.
TEST(RecipeStoreTest, EntryTakenAgainHoldsOnlyTheNewDirection) {
  RecipeStore store;
  AddDirection(store, "Brown the beef.");
  AddDirection(store, "Drain.");
  ClearRecipe(store);
  // Takes entry 0 again, which still holds the first direction; the empty text has to overwrite
  // it.
  AddDirection(store, "");
  ASSERT_EQ(store.direction_count, 1);
  EXPECT_TRUE(store.directions[0].empty());
}

TEST(RecipeStoreTest, EntryTakenAgainHoldsOnlyTheNewIngredient) {
  RecipeStore store;
  AddIngredient(store, Quantity::FromInt(2), "pounds ground", "beef");
  ClearRecipe(store);
  // Zero and empty values are the telling ones: a part that was skipped would still show 2, "po",
  // "pounds ground" or "beef".
  AddIngredient(store, Quantity(), "", "");
  ASSERT_EQ(store.ingredient_count, 1);
  const IngredientEntry& entry = store.ingredients[0];
  EXPECT_TRUE(entry.quantity.IsZero());
  EXPECT_TRUE(entry.unit_code.empty());
  EXPECT_TRUE(entry.unit_word.empty());
  EXPECT_TRUE(entry.text.empty());
}

}  // namespace
}  // namespace rcpcnv
