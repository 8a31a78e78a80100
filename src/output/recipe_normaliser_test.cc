#include "output/recipe_normaliser.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "common/real40_testing.h"
#include "common/test_doubles.h"
#include "output/recipe_writer.h"
#include "output/unit_codes.h"
#include "quantity/quantity_formatter.h"
#include "recipe/recipe_store.h"

namespace rcpcnv {
namespace {

// One entry as the ingredient splitter stores it, the ingredient line the
// writer then writes, and the first line of the warning ("" for none), which
// comes before the same ingredient line on the progress stream.
struct NormaliseCase {
  int quantity;
  std::string_view unit_word;
  std::string_view text;
  std::string_view line;
  std::string_view warning;
};

constexpr NormaliseCase kNormaliseCases[] = {
    {1, "tsp.", "salt", "      1 ts Salt", ""},
    {1, "Tbsp ", "butter", "      1 T  Butter", ""},
    {1, "tbsp.", "sugar", "      1 T  Sugar", ""},
    {2, "T ", "sugar", "      2 T  Sugar", ""},  // a tablespoon stays one
    {2, "t ", "sugar", "      2 t  Sugar", ""},
    {1, "tB ", "oil", "      1 tb Oil", ""},
    {1, "ML ", "water", "      1 ml Water", ""},
    {1, "cup ", "milk", "      1 c  Milk", ""},
    {1, "c.", "flour", "      1 c  Flour", ""},
    {1, "can ", "tomato soup", "      1 cn Tomato soup", ""},
    {1, "pinch ", "nutmeg", "      1 pn Nutmeg", ""},
    {1, "pd ", "ground beef", "      1 lb Ground beef", ""},
    {4, "0z ", "cheese", "      4 oz Cheese", ""},
    {1, "dash ", "pepper", "      1 ds Pepper", ""},
    {1, "pack ", "yeast", "      1 pk Yeast", ""},
    {3, "slices ", "bacon", "      3 ea Sl Bacon", ""},
    {1, "med ", "onion, chopped", "      1 ea Med Onion, chopped", ""},
    {1, "MED ", "onion", "      1 ea Med Onion", ""},
    {2, "lg ", "eggs", "      2 ea Lg Eggs", ""},
    {1, "small ", "potato", "      1 ea Sm Potato", ""},
    {2, "jars ", "pimentos", "      2 ea Jars Pimentos", ""},
    {2, "cloves ", "garlic, minced", "      2 ea cl Garlic, minced", ""},
    {2, "cloves ", "fresh GARLIC", "      2 ea cl Fresh garlic", ""},
    {3, "cloves", "", "      3 ea Cloves ", ""},
    {2, "cloves ", "minced", "      2 cl Minced", ""},
    // Garlic and the word "cloves" move only a "cl" code.
    {1, "tsp ", "garlic powder", "      1 ts Garlic powder", ""},
    {1, "c ", "chopped garlic", "      1 c  Chopped garlic", ""},
    {2, "CLOVES", "", "      2 ea Cloves ", ""},
    {1, "box ", "garlic bread", "      1 ea Box garlic bread",
     " Invalid unit (bo) changed to \"ea\"."},
    {1, "cans ", "Garlic", "      1 cn Garlic", ""},
    {3, "carrots, ", "sliced", "      3 ea Carrots, sliced", ""},
    {2, "eggs", "", "      2 ea Eggs", ""},
    {2, "large ", "eggs", "      2 ea Large eggs", ""},
    {1, "bay ", "leaf", "      1 ea Bay leaf", ""},
    {1, "box ", "crackers", "      1 ea Box crackers",
     " Invalid unit (bo) changed to \"ea\"."},
    {1, "BOX ", "crackers", "      1 ea Box crackers",
     " Invalid unit (bo) changed to \"ea\"."},
    {2, "boxes ", "crackers", "      2 ea Boxes crackers", ""},
    {0, "bunch ", "parsley", "      1 ea Bunch parsley", ""},
    {0, "box ", "raisins", "      1 ea Box raisins",
     " Invalid unit (bo) changed to \"ea\"."},
    {12, "", "", "     12 ea ", " Invalid unit () changed to \"ea\"."},
    {1, "1/2 ", "c flour", "      1 ea 1/2 c flour",
     " Invalid unit (1/) changed to \"ea\"."},
    {1, ".", "5 c milk", "      1 ea .5 c milk",
     " Invalid unit (.) changed to \"ea\"."},
    {1, "lb ", "onions -chopped", "      1 lb Onions;chopped", ""},
    {1, "lb ", "a -b -c", "      1 lb A;b -c", ""},
    // The blank and the dash on either side of the eighth and ninth
    // characters and at the very end, and a dash without a blank first.
    {1, "lb ", "abcdefg -hij", "      1 lb Abcdefg;hij", ""},
    {1, "lb ", "abcdefgh -ij", "      1 lb Abcdefgh;ij", ""},
    {1, "lb ", "A-BCDEFGHIJ -KL", "      1 lb A-bcdefghij;kl", ""},
    {1, "lb ", "ABCDEFGHIJKLMNOPQRSTUVWX -YZ",
     "      1 lb Abcdefghijklmnopqrstuvwx;yz", ""},
    {1, "lb ", "ABCDEFGHIJKLMNOPQRSTUVWXYZ -",
     "      1 lb Abcdefghijklmnopqrstuvwxyz;", ""},
    {2, "x ", "CHICKEN BREASTS, SKINLESS AN",
     "      2 x  Chicken breasts, skinless an", ""},
    {1, "med ", "CHICKEN BREASTS, SKINLESS AN",
     "      1 ea Med Chicken breasts, skinles", ""},
    {1, "TBSP ", "honey", "      1 T  Honey", ""},
    {1, "Tb ", "oil", "      1 T  Oil", ""},
    {1, "CUP ", "flour", "      1 c  Flour", ""},
    {1, "c", "", "      1 ea C", " Invalid unit (c) changed to \"ea\"."},
    {1, "EGGS", "", "      1 ea Eggs", ""},
    // Texts of 27 and 28 characters, and bytes above 127 and NUL, with an
    // accepted, a remapped and an unknown code.
    {1, "tsp ", "ABCDEFGHIJKLMNOPQRSTUVWXYZA",
     "      1 ts Abcdefghijklmnopqrstuvwxyza", ""},
    {1, "tsp ", "ABCDEFGHIJKLMNOPQRSTUVWXYZAB",
     "      1 ts Abcdefghijklmnopqrstuvwxyzab", ""},
    {1, "cups ", "ABCDEFGHIJKLMNOPQRSTUVWXYZAB",
     "      1 c  Abcdefghijklmnopqrstuvwxyzab", ""},
    {1, "lg ", "ABCDEFGHIJKLMNOPQRSTUVWXYZA",
     "      1 ea Lg Abcdefghijklmnopqrstuvwxy", ""},
    {1, "oz ", std::string_view("\xc9PICE\0MIX \xe9", 11),
     std::string_view("      1 oz \xc9pice\0mix \xe9", 22), ""},
    {1, "pc ", std::string_view("\0ABC\xc1", 5),
     std::string_view("      1 pn \0abc\xc1", 16), ""},
    {1, "bag ", std::string_view("\xffTEA\0", 5),
     std::string_view("      1 ea Bag \xfftea\0", 20),
     " Invalid unit (ba) changed to \"ea\"."},
    // The longest unit word put in front, its capitals in both halves.
    {1, "ZUCCHINI SLICE ", "thin", "      1 ea Zucchini slice thin", ""},
};

// A unit code table, filled, and a normaliser over it.
struct Normalising {
  Normalising() { InitUnitCodes(codes); }
  UnitCodeTable codes;
  RecipeNormaliser normaliser{codes};
};

TEST(NormaliseIngredientTest, WritesTheImportFormatLineAndWarnings) {
  const Normalising n;
  for (const NormaliseCase& c : kNormaliseCases) {
    SCOPED_TRACE(testing::Message() << c.quantity << " [" << c.unit_word
                                    << "] [" << c.text << "]");
    RecipeStore store;
    AddIngredient(store, Quantity::FromInt(c.quantity), c.unit_word, c.text);
    IngredientEntry& entry = store.ingredients[0];
    StringSink sink;
    BufferedWriter out(sink);

    n.normaliser.NormaliseRecipe(store);
    if (entry.invalid_unit) AppendInvalidUnitLine(*entry.invalid_unit, out);
    AppendIngredientLine(FormatQuantity(entry.quantity), entry.unit_code,
                         entry.text, out);

    ASSERT_TRUE(out.Flush());
    std::string expected = std::string(c.line) + "\r\n";
    if (!c.warning.empty()) {
      expected = std::string(c.warning) + "\r\n" + expected;
    }
    EXPECT_EQ(sink.bytes(), expected);
    EXPECT_TRUE(IsKnownUnit(n.codes, entry.unit_code.view()));
    EXPECT_TRUE(entry.quantity ==
                Quantity::FromInt(c.quantity == 0 ? 1 : c.quantity));
  }
}

// The code an entry's warning names, or nothing when it has none.
std::optional<std::string_view> Refused(const IngredientEntry& entry) {
  if (!entry.invalid_unit) return std::nullopt;
  return entry.invalid_unit->view();
}

// Every pair of bytes as a unit code, alone and at the start of a longer
// unit word, before a text without " -", which takes the short cut where the
// code settles by its two characters, and before the same text ending in
// " -", which takes every rule in turn: the two must leave the same entry,
// but for the ";" that the dash rule leaves at the end of the text. The
// message is put together only for a case that fails, of 262,144.
TEST(NormaliseIngredientTest, ShortCutAgreesWithTheRulesForEveryCode) {
  const Normalising n;
  RecipeStore store;
  RecipeStore store_by_rules;
  for (int first = 0; first < 256; ++first) {
    for (int second = 0; second < 256; ++second) {
      const std::string pair = {static_cast<char>(first),
                                static_cast<char>(second)};
      for (const std::string& word : {pair, pair + "rrots, "}) {
        for (std::string_view text : {"FRESH garlic", "a"}) {
          ClearRecipe(store);
          ClearRecipe(store_by_rules);
          AddIngredient(store, Quantity(), word, text);
          AddIngredient(store_by_rules, Quantity(), word,
                        std::string(text) + " -");
          n.normaliser.NormaliseRecipe(store);
          n.normaliser.NormaliseRecipe(store_by_rules);
          const IngredientEntry& entry = store.ingredients[0];
          const IngredientEntry& by_rules = store_by_rules.ingredients[0];
          const std::string text_by_rules(by_rules.text.view());
          if (Refused(entry) != Refused(by_rules) ||
              entry.unit_code.view() != by_rules.unit_code.view() ||
              std::string(entry.text.view()) + ";" != text_by_rules ||
              !(entry.quantity == by_rules.quantity)) {
            ADD_FAILURE() << first << " " << second << " [" << word << "] ["
                          << text << "]: [" << entry.unit_code.view() << "] ["
                          << entry.text.view() << "], by the rules ["
                          << by_rules.unit_code.view() << "] [" << text_by_rules
                          << "]";
            return;
          }
        }
      }
    }
  }
}

// A store's entries are used again for later recipes, so a text may end
// where an earlier, longer one went on: what lies past its end, " -" and
// capitals among it, takes no part.
TEST(NormaliseIngredientTest, IgnoresWhatAnEarlierTextLeftPastTheEnd) {
  const Normalising n;
  struct LeftOverCase {
    std::string_view earlier;
    std::size_t kept;
    std::string_view line;
  };
  constexpr LeftOverCase kCases[] = {
      {"ABCDEF -GHIJ", 6, "      1 lb Abcdef"},
      {"ABCDEFGHIJKLMNOP -QR", 16, "      1 lb Abcdefghijklmnop"},
      {"ABCDEFGHIJKLMNOPQRSTUV -XYZ", 21, "      1 lb Abcdefghijklmnopqrstu"},
      {"A -", 1, "      1 lb A"},
  };
  for (const LeftOverCase& c : kCases) {
    SCOPED_TRACE(c.earlier);
    RecipeStore store;
    AddIngredient(store, Quantity::FromInt(1), "lb ", c.earlier);
    IngredientEntry& entry = store.ingredients[0];
    entry.text.Truncate(c.kept);
    StringSink sink;
    BufferedWriter out(sink);

    n.normaliser.NormaliseRecipe(store);
    EXPECT_FALSE(entry.invalid_unit.has_value());
    AppendIngredientLine(FormatQuantity(entry.quantity), entry.unit_code,
                         entry.text, out);

    ASSERT_TRUE(out.Flush());
    EXPECT_EQ(sink.bytes(), std::string(c.line) + "\r\n");
  }
}

}  // namespace
}  // namespace rcpcnv
