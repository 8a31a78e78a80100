#include "recipe/recipe_store.h"

#include <gtest/gtest.h>

#include <string>

#include "recipe/record_fields.h"

namespace rcpcnv {
namespace {

TEST(RecipeStoreTest, AddIngredientCutsTextsToTheirCapacities) {
  RecipeStore store;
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
  for (int i = 0; i < 50; ++i) AddIngredient(store, Quantity(), "c", "milk");
  EXPECT_EQ(store.direction_count, 60);
  EXPECT_EQ(store.ingredient_count, 40);
  AddDirection(store, "dropped");
  EXPECT_EQ(store.direction_count, 60);
  EXPECT_EQ(store.directions[60].view(), "");
}

TEST(RecipeStoreTest, ClearingEmptiesEntriesAndCounts) {
  RecipeStore store;
  AddIngredient(store, Quantity::FromInt(2), "lb", "beef");
  AddDirection(store, "Brown the beef.");
  store.categories[0].Assign("Main");
  ClearIngredients(store);
  ClearDirections(store);
  ClearCategories(store);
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
  ClearDirections(store);
  AddDirection(store, "");
  ASSERT_EQ(store.direction_count, 1);
  EXPECT_TRUE(store.directions[0].empty());
  const std::string field(FieldText::kCapacity, 'x');
  AddDirectionField(store, std::string_view(field).substr(0, 3));
  ASSERT_EQ(store.direction_count, 2);
  EXPECT_EQ(store.directions[1].view(), "xxx");
}

TEST(RecipeStoreTest, EntryTakenAgainHoldsOnlyTheNewIngredient) {
  RecipeStore store;
  AddIngredient(store, Quantity::FromInt(2), "pounds ground", "beef");
  ClearIngredients(store);
  AddIngredient(store, Quantity(), "", "");
  ASSERT_EQ(store.ingredient_count, 1);
  const IngredientEntry& entry = store.ingredients[0];
  EXPECT_TRUE(entry.quantity.IsZero());
  EXPECT_TRUE(entry.unit_code.empty());
  EXPECT_TRUE(entry.unit_word.empty());
  EXPECT_TRUE(entry.text.empty());
}

// The padded texts are copied whole, the bytes after them too, but each
// part holds only its own characters: the unit code the first two.
TEST(RecipeStoreTest, AddPaddedIngredientTakesOnlyTheTextsCharacters) {
  struct Case {
    std::size_t unit_size, text_size;
  } const cases[] = {{0, 0}, {1, 5}, {2, 1}, {6, 27}, {15, 28}};
  const std::string unit = "pounds, ground!" + std::string(20, 'u');
  const std::string text =
      "lean ground beef, in pieces." + std::string(20, 't');
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.unit_size << " " << c.text_size);
    RecipeStore store;
    AddPaddedIngredient(store, Quantity::FromInt(3),
                        std::string_view(unit).substr(0, c.unit_size),
                        std::string_view(text).substr(0, c.text_size));
    ASSERT_EQ(store.ingredient_count, 1);
    const IngredientEntry& entry = store.ingredients[0];
    EXPECT_TRUE(entry.quantity == Quantity::FromInt(3));
    EXPECT_EQ(entry.unit_word.view(), unit.substr(0, c.unit_size));
    EXPECT_EQ(entry.unit_code.view(),
              unit.substr(0, c.unit_size < 2 ? c.unit_size : 2));
    EXPECT_EQ(entry.text.view(), text.substr(0, c.text_size));
  }
}

TEST(RecordFieldsTest, FieldsAreNumberedFromOneAndClearedTogether) {
  RecordFields fields;
  fields.Assign(1, "Soup");
  fields.Assign(50, "last");
  EXPECT_EQ(fields.Field(1), "Soup");
  ClearFields(fields);
  for (int n = 1; n <= kFieldCount; ++n) EXPECT_TRUE(fields.Field(n).empty());
}

}  // namespace
}  // namespace rcpcnv
