#include "recipe/recipe_store.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "recipe/recipe_store_testing.h"

namespace rcpcnv {
namespace {

// An ingredient as it is given, and the texts its entry keeps, cut to their
// capacities (the unit code to the unit text's first two characters).
struct IngredientCase {
  std::string unit_text;
  std::string text;
  std::string_view unit_word;
  std::string_view unit_code;
  std::string stored_text;
};

const IngredientCase kIngredientCases[] = {
    {"heaping-tablespoons", std::string(40, 'a'), "heaping-tablesp", "he",
     std::string(28, 'a')},
    {"c", "flour", "c", "c", "flour"},
    {"pounds ground", "beef", "pounds ground", "po", "beef"},
    {"", "", "", "", ""},
};

// Each ingredient in a new store, and in an entry taken again after every
// other one: cleared entries keep what they held, so an entry taken again
// must hold only what the new ingredient gives it, empty parts included.
TEST(RecipeStoreTest, AddIngredientKeepsOnlyTheNewTextsCutToCapacity) {
  for (const IngredientCase& c : kIngredientCases) {
    for (const IngredientCase* earlier :
         {&c, &kIngredientCases[0], &kIngredientCases[2]}) {
      SCOPED_TRACE("[" + c.unit_text + "] [" + c.text + "] after [" +
                   earlier->unit_text + "]");
      RecipeStore store;
      AddIngredient(store, Quantity::FromInt(2), earlier->unit_text,
                    earlier->text);
      ClearRecipe(store);
      AddIngredient(store, Quantity(), c.unit_text, c.text);
      ASSERT_EQ(store.ingredient_count, 1);
      const IngredientEntry& entry = store.ingredients[0];
      EXPECT_TRUE(entry.quantity.IsZero());
      EXPECT_EQ(entry.unit_word.view(), c.unit_word);
      EXPECT_EQ(entry.unit_code.view(), c.unit_code);
      EXPECT_EQ(entry.text.view(), c.stored_text);
    }
  }
}

TEST(RecipeStoreTest, BothTablesShareOneCapacityOf100) {
  RecipeStore store;
  for (int i = 0; i < 60; ++i) AddDirection(store, "stir");
  for (int i = 0; i < 50; ++i) AddIngredient(store, Quantity(), "c", "milk");
  EXPECT_EQ(store.direction_count, 60);
  EXPECT_EQ(store.ingredient_count, 40);
  EXPECT_EQ(TakeDirection(store), nullptr);
  EXPECT_EQ(TakeIngredient(store), nullptr);
  EXPECT_EQ(store.direction_count, 60);
  EXPECT_EQ(store.ingredient_count, 40);
}

// Clearing empties the categories and both tables, which then hand out
// their entries again from the first.
TEST(RecipeStoreTest, ClearingEmptiesCategoriesAndTables) {
  RecipeStore store;
  AddIngredient(store, Quantity::FromInt(2), "lb", "beef");
  AddDirection(store, "Brown the beef.");
  AddDirection(store, "Drain.");
  for (CategoryName& slot : store.categories) slot.Assign("Main");
  ClearRecipe(store);
  EXPECT_EQ(store.ingredient_count, 0);
  EXPECT_EQ(store.direction_count, 0);
  for (const CategoryName& slot : store.categories) EXPECT_TRUE(slot.empty());
  EXPECT_EQ(TakeDirection(store), &store.directions[0]);
  EXPECT_EQ(TakeIngredient(store), &store.ingredients[0]);
}

}  // namespace
}  // namespace rcpcnv
