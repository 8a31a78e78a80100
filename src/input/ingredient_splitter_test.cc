#include "input/ingredient_splitter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "common/kernel_versions_testing.h"
#include "common/real40.h"
#include "common/real40_testing.h"
#include "input/record_fields.h"
#include "quantity/quantity_cache.h"
#include "recipe/recipe_store.h"

namespace rcpcnv {
namespace {

// One field with its expected results. The three texts serve both tests, since the store is
// expected to hold the unit and ingredient texts exactly as they were cut; the quantity and unit
// code are compared only after storing.
struct SplitCase {
  std::string_view field;
  std::string_view quantity_text;
  std::string_view unit_text;
  std::string_view ingredient_text;
  Quantity quantity;  // as stored
  std::string_view unit_code;
};

// In "2lg eggs" the quantity run stops at position 1 and takes the "l" along, giving "2l", which
// is no number, so Real40() is stored; the unit word starts at position 1 too, so the "l" is also
// in "lg ". In "1.5 c milk" the "." ends both the quantity and an otherwise empty unit word, and
// the ingredient starts at the "5". Among the last rows, the "." after "abcdefghijkl" is at
// position 15, the final byte of the SSE2 window, and one letter more moves it to 16, where the
// scan goes on byte by byte.
const SplitCase kSplitCases[] = {
    {"1 c flour", "1 ", "c ", "flour", Real40::FromInt(1), "c "},
    {"1/2 tsp. salt", "1/2 ", "tsp.", "salt", Real40::FromRatio(1, 2), "ts"},
    {"2 lg eggs", "2 ", "lg ", "eggs", Real40::FromInt(2), "lg"},
    {"salt to taste", "1", "x ", "alt to taste", Real40::FromInt(1), "x "},
    {" salt to taste", "1", "x ", "salt to taste", Real40::FromInt(1), "x "},
    {"12", "12", "", "", Real40::FromInt(12), ""},
    {"1-1/2 c. sugar, packed", "1-1/2 ", "c.", "sugar, packed",
     Real40::FromRatio(3, 2), "c."},
    {"4 oz. cheese", "4 ", "oz.", "cheese", Real40::FromInt(4), "oz"},
    {"3 c.flour", "3 ", "c.", "flour", Real40::FromInt(3), "c."},
    {"2 eggs", "2 ", "eggs", "", Real40::FromInt(2), "eg"},
    {"2 eggs, beaten", "2 ", "eggs, ", "beaten", Real40::FromInt(2), "eg"},
    {"1/4 c", "1/4 ", "c", "", Real40::FromRatio(1, 4), "c"},
    {"1 c x", "1 ", "c ", "", Real40::FromInt(1), "c "},
    {"1 c xy", "1 ", "c ", "xy", Real40::FromInt(1), "c "},
    {"1 c  flour", "1 ", "c ", " flour", Real40::FromInt(1), "c "},
    {"1 1/2 c flour", "1 ", "1/2 ", "c flour", Real40::FromInt(1), "1/"},
    {"2lg eggs", "2l", "lg ", "eggs", Real40(), "lg"},
    {"1.5 c milk", "1.", ".", "5 c milk", Real40::FromInt(1), "."},
    {"1/0 c milk", "1/0 ", "c ", "milk", Real40(), "c "},
    {"-", "-", "", "", Real40(), ""},
    {"x", "1", "x ", "?", Real40::FromInt(1), "x "},
    {"a   ", "1", "x ", "", Real40::FromInt(1), "x "},
    {" 2 c flour", "1", "x ", "2 c flour", Real40::FromInt(1), "x "},
    {"1234567890 c sugar", "12345678", "c ", "sugar", Real40::FromInt(12345),
     "c "},
    {"1 heaping-tablespoon sugar", "1 ", "heaping-tablesp", "sugar",
     Real40::FromInt(1), "he"},
    {"1 c finely chopped fresh flat-leaf parsley", "1 ", "c ",
     "finely chopped fresh flat-le", Real40::FromInt(1), "c "},
    {"*    finely chopped fresh flat-leaf parsley", "1", "x ",
     "finely chopped fresh fla", Real40::FromInt(1), "x "},
    // A unit word that runs to the end of the field, with and without the
    // "." that would end it, and a lone character after a unit ending in ".".
    {"2 c.", "2 ", "c.", "", Real40::FromInt(2), "c."},
    {"2 c. x", "2 ", "c.", "", Real40::FromInt(2), "c."},
    {"2 ", "2 ", "", "", Real40::FromInt(2), ""},
    // Texts that start too near the end of a field's readable bytes to be
    // copied whole: the ingredient text after position 22, the unit text
    // after position 35.
    {"1 heaping-tablespoons, sugar", "1 ", "heaping-tablesp", "sugar",
     Real40::FromInt(1), "he"},
    {"1                                   cup flour", "1 ", "cup ", "flour",
     Real40::FromInt(1), "cu"},
    {"*                         abc", "1", "x ", "abc", Real40::FromInt(1),
     "x "},
    {"12345678901234567890123456789012345678901234567 c", "12345678", "c", "",
     Real40::FromInt(12345), "c"},
    // Scans that end at, or run past, the sixteenth character.
    {"1234567890123456", "12345678", "", "", Real40::FromInt(12345), ""},
    {"123456789012345 c", "12345678", "c", "", Real40::FromInt(12345), "c"},
    {"12 abcdefghijkl. xy", "12 ", "abcdefghijkl.", "xy", Real40::FromInt(12),
     "ab"},
    {"12 abcdefghijklm. xy", "12 ", "abcdefghijklm.", "xy", Real40::FromInt(12),
     "ab"},
    {"12 abcdefghijklm", "12 ", "abcdefghijklm", "", Real40::FromInt(12), "ab"},
};

const auto kVersions = KernelVersions(
    "SplitIngredientField", SplitIngredientField, SplitIngredientFieldByBytes,
    RCPCNV_VECTOR_OR_PORTABLE(SplitIngredientFieldBySse2, nullptr));

// A field of RecordFields has a whole field's size readable; the bytes after
// the field's own must take no part, whichever scan they could prolong: a
// quantity, a run of blanks, a unit word, or one ended by ".".
constexpr char kPaddingBytes[] = {'7', ' ', 'z', '.'};

// Returns a buffer of exactly FieldText::kCapacity bytes, which is what the splitter requires to
// be readable, with the field at its start and `padding` in the rest. The field must not be longer
// than that capacity, or the copy would write past the buffer; the longest row has 49 characters.
std::vector<char> Padded(std::string_view field, char padding) {
  std::vector<char> bytes(FieldText::kCapacity, padding);
  std::copy(field.begin(), field.end(), bytes.begin());
  return bytes;
}

TEST(IngredientSplitterTest, CutsFieldIntoTextsEveryWay) {
  for (const SplitCase& c : kSplitCases) {
    for (const auto& version : kVersions) {
      for (char padding : kPaddingBytes) {
        SCOPED_TRACE(version.name + " of \"" + std::string(c.field) +
                     "\" padded with '" + padding + "'");
        const std::vector<char> bytes = Padded(c.field, padding);
        const IngredientParts parts =
            version.run(std::string_view(bytes.data(), c.field.size()));
        EXPECT_EQ(parts.quantity_text, c.quantity_text);
        EXPECT_EQ(parts.unit_text, c.unit_text);
        EXPECT_EQ(parts.ingredient_text, c.ingredient_text);
      }
    }
  }
}

TEST(IngredientSplitterTest, StoresTextsAndParsedQuantity) {
  for (const SplitCase& c : kSplitCases) {
    SCOPED_TRACE(std::string("field \"") + std::string(c.field) + "\"");
    const std::vector<char> padded = Padded(c.field, 'Z');
    // A new store and cache for each row put the ingredient at index 0 and keep a quantity parsed
    // for an earlier row from being reused.
    RecipeStore store;
    QuantityParseCache quantities;
    // The rows reach both ways of storing. In "1 c flour" the ingredient starts at position 4, and
    // 4 + 28 is within the 50 readable bytes, so it is copied with its full capacity; in "1
    // heaping-tablespoons, sugar" it starts at 23, and 23 + 28 = 51 sends it through
    // AddIngredient.
    MapIngredientField(std::string_view(padded.data(), c.field.size()),
                       quantities, store);
    // Even "-", with no unit or ingredient text, adds one entry. The test stops here if the count
    // is wrong, because the entry is read next.
    ASSERT_EQ(store.ingredient_count, 1);
    const IngredientEntry& entry = store.ingredients[0];
    EXPECT_EQ(ToDouble(entry.quantity), ToDouble(c.quantity));
    // The code is a shorter cut of the same unit text, so "tsp." is stored whole as the word and
    // as "ts" here.
    EXPECT_EQ(entry.unit_code.view(), c.unit_code);
    EXPECT_EQ(entry.unit_word.view(), c.unit_text);
    EXPECT_EQ(entry.text.view(), c.ingredient_text);
  }
}

}  // namespace
}  // namespace rcpcnv
