/*
 * Checks how the fields of one record turn into a recipe: the title through MapTitle, and
 * everything else through FieldMapper. The fixture backs each field with a string of its own,
 * RecordFields views those strings, and a mapping call fills a RecipeStore that the test then
 * compares. The mapper needs an emptied store, so the table tests that call it make a new one for
 * each case.
 */
#include "input/field_mapping.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/real40_testing.h"
#include "input/record_fields.h"
#include "quantity/quantity_cache.h"
#include "recipe/recipe_store.h"

namespace rcpcnv {
namespace {

class FieldMappingTest : public ::testing::Test {
 protected:
  // The field views its own bytes, followed by as many as a field holds,
  // as the record reader's fields are.
  void SetField(int number, std::string_view text) {
    std::string& bytes = texts_[static_cast<std::size_t>(number - 1)];
    // Title and direction copies take FieldText::kCapacity bytes from the field's start, so even
    // an empty field needs that many readable bytes behind it. Z is neither blank nor digit, so a
    // byte kept from past the end shows in the compared text.
    bytes = std::string(text) + std::string(FieldText::kCapacity, 'Z');
    fields_.SetToView(number, std::string_view(bytes).substr(0, text.size()));
  }

  std::vector<std::string_view> Directions() const {
    std::vector<std::string_view> lines;
    for (int i = 0; i < store_.direction_count; ++i) {
      lines.push_back(store_.directions[static_cast<std::size_t>(i)].view());
    }
    return lines;
  }

  // Declared before fields_, whose views point into these strings, and so destroyed after it.
  std::array<std::string, kFieldCount> texts_;
  RecordFields fields_;
  FieldMapper mapper_;
  RecipeStore store_;
};

struct TitleCase {
  std::string_view field;
  bool lower_case_titles;
  std::string_view title;
};

// Only the very first character can become a capital, so a title that begins with a blank or a
// digit gets none. The bytes 0xC0 and 0xC9 pass unchanged.
TEST_F(FieldMappingTest, TitleIsCapitalisedOnlyWhenAsked) {
  static const TitleCase kCases[] = {
      {"CHOCOLATE CAKE", true, "Chocolate cake"},
      {"chocolate cake", true, "Chocolate cake"},
      {"CHOCOLATE CAKE", false, "CHOCOLATE CAKE"},
      {"3 BEAN SALAD", true, "3 bean salad"},
      {" APPLE PIE", true, " apple pie"},
      {"PIE \xC0 LA MODE #2", true, "Pie \xC0 la mode #2"},
      {"\xC9TOUFFEE", true, "\xC9touffee"},
      {"", true, ""},
  };
  for (const TitleCase& c : kCases) {
    SCOPED_TRACE(std::string("title \"") + std::string(c.field) + "\"");
    SetField(1, c.field);
    MapTitle(fields_, c.lower_case_titles, store_);
    EXPECT_EQ(store_.title.view(), c.title);
  }
}

struct CategoryCase {
  std::string_view fields[3];  // fields 3, 4 and 5
  std::string_view slots[3];
};

// An unset field is passed over without using up a slot: BLANK, Soups, BLANK puts Soups in the
// first slot.
TEST_F(FieldMappingTest, CategoriesFillSlotsInFieldOrder) {
  static const CategoryCase kCases[] = {
      {{"", "Soups", ""}, {"Soups", "", ""}},
      {{"Soups", "Salads", "Breads"}, {"Soups", "Salads", "Breads"}},
      {{"BLANK", "Soups", "BLANK"}, {"Soups", "", ""}},
      // Only the exact word marks an unset field.
      {{"blank", "Blank", "BLANK "}, {"blank", "Blank", "BLANK"}},
      {{"BLAN", "BLANKS", "XBLANK"}, {"BLAN", "BLANKS", "XBLANK"}},
      {{"Main Dishes", "Hors d'oeuvres", ""}, {"Main", "Hors", ""}},
      // The first blank ends the word, not a later one.
      {{"Pies And Tarts", "Hot N Cold", ""}, {"Pies", "Hot", ""}},
      {{"Confectioneries", "", ""}, {"Confectione", "", ""}},
      // The cut to 11 characters comes before the search for a blank.
      {{"Quickbreads Muffins", "", ""}, {"Quickbreads", "", ""}},
      // A leading blank empties the slot but still takes it.
      {{" Soups", "Salads", ""}, {"", "Salads", ""}},
      {{" Soups", " Salads", "Breads"}, {"", "", "Breads"}},
  };
  for (const CategoryCase& c : kCases) {
    SCOPED_TRACE(std::string("fields \"") + std::string(c.fields[0]) +
                 "\", \"" + std::string(c.fields[1]) + "\", \"" +
                 std::string(c.fields[2]) + "\"");
    // MapCategories writes only the slots it takes, so a store kept from the case before would
    // still show that case's later categories.
    RecipeStore store;
    for (int i = 0; i < 3; ++i) SetField(3 + i, c.fields[i]);
    mapper_.MapRecordFields(fields_, store);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(store.categories[static_cast<std::size_t>(i)].view(),
                c.slots[i])
          << "slot " << i + 1;
    }
  }
}

// The bytes after a field are the record's next ones, blanks among them;
// they are no part of the category.
TEST_F(FieldMappingTest, CategoryKeepsItsFieldWhenTheBytesAfterItHaveBlanks) {
  // The first 11 bytes are Soups"," Ma, so a cut made on these bytes instead of the five-character
  // view would find the blank at index 8 and keep the quotes and the comma too.
  const std::string bytes =
      "Soups\",\" Main Dishes\"" + std::string(FieldText::kCapacity, ' ');
  fields_.SetToView(3, std::string_view(bytes).substr(0, 5));
  SetField(4, "");
  SetField(5, "");
  RecipeStore store;
  mapper_.MapRecordFields(fields_, store);
  EXPECT_EQ(store.categories[0].view(), "Soups");
}

struct ServingsCase {
  std::string_view field;
  std::string_view servings_text;
  std::uint16_t servings;
};

// The text is cut to four characters first and then loses leading blanks, but not its last
// character: 12345 becomes 1234, and three blanks become one. The count is a sign, then $ for
// hexadecimal, then digits up to the end, so $FFF gives 15*256 + 15*16 + 15 = 4095, while the
// blank that ends "4 " makes the count 1.
TEST_F(FieldMappingTest, ServingsReadAsWholeNumberOrOne) {
  static const ServingsCase kCases[] = {
      {"4", "4", 4},
      {" 4", "4", 4},
      {"   4", "4", 4},
      {"4 ", "4 ", 1},
      {"", "", 1},
      {" ", " ", 1},
      {"   ", " ", 1},
      {"12345", "1234", 1234},
      {"9999", "9999", 9999},
      {"0", "0", 0},
      {"0012", "0012", 12},
      {"+3", "+3", 3},
      {"$1F", "$1F", 31},
      {"$1f", "$1f", 31},
      {"$FFF", "$FFF", 4095},
      {"+$A", "+$A", 10},
      {"$", "$", 1},
      {"+", "+", 1},
      {"$G", "$G", 1},
      {"1F", "1F", 1},
      {"1/2", "1/2", 1},
      {"2.5", "2.5", 1},
      {"four", "four", 1},
      {"- 5", "- 5", 1},
      // A negative count is no count, but minus zero is zero.
      {"-5", "-5", 1},
      {"-$A", "-$A", 1},
      {"-0", "-0", 0},
  };
  for (const ServingsCase& c : kCases) {
    SCOPED_TRACE(std::string("servings field \"") + std::string(c.field) +
                 "\"");
    RecipeStore store;
    SetField(15, c.field);
    mapper_.MapRecordFields(fields_, store);
    EXPECT_EQ(store.servings_text.view(), c.servings_text);
    EXPECT_EQ(store.servings, c.servings);
  }
}

// Field 12 lies just before the first range and field 16 belongs to the ingredients, so text in
// either must not add a line.
TEST_F(FieldMappingTest, DirectionsComeFromFields13And14ThenFrom32To50) {
  SetField(13, "Preheat the oven.");
  SetField(14, "Grease a pan.");
  SetField(32, "Mix.");
  SetField(50, "Serve warm.");
  SetField(12, "not a direction");
  SetField(16, "1 c flour");
  mapper_.MapRecordFields(fields_, store_);
  EXPECT_EQ(Directions(),
            (std::vector<std::string_view>{"Preheat the oven.", "Grease a pan.",
                                           "Mix.", "Serve warm."}));
}

TEST_F(FieldMappingTest, EmptyDirectionFieldsLeaveNoGap) {
  SetField(14, "");
  SetField(32, "Mix.");
  SetField(40, "Bake.");
  mapper_.MapRecordFields(fields_, store_);
  EXPECT_EQ(Directions(), (std::vector<std::string_view>{"Mix.", "Bake."}));
}

// Fields 15 and 32 hold text that would split as an ingredient, but they go to the servings and
// the directions, so the count stays 4.
TEST_F(FieldMappingTest, IngredientsComeFromFields16To31InFieldOrder) {
  SetField(15, "1 c sugar");
  SetField(16, "2 eggs");
  SetField(19, "1 c flour");
  SetField(20, "salt");
  SetField(31, "3 T. butter");
  SetField(32, "1 c milk");
  mapper_.MapRecordFields(fields_, store_);
  ASSERT_EQ(store_.ingredient_count, 4);
  EXPECT_EQ(store_.ingredients[0].unit_word.view(), "eggs");
  EXPECT_EQ(store_.ingredients[1].text.view(), "flour");
  // A field that does not start with a quantity character loses its first character, so salt
  // becomes alt.
  EXPECT_EQ(store_.ingredients[2].text.view(), "alt");
  EXPECT_EQ(store_.ingredients[3].text.view(), "butter");
  EXPECT_TRUE(store_.ingredients[3].quantity == Quantity::FromInt(3));
}

}  // namespace
}  // namespace rcpcnv
