#include "output/recipe_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "common/real40_testing.h"
#include "common/test_doubles.h"
#include "output/recipe_normaliser.h"
#include "output/unit_codes.h"
#include "recipe/recipe_store.h"
#include "recipe/recipe_store_testing.h"

namespace rcpcnv {
namespace {

class RecipeWriterTest : public testing::Test {
 protected:
  RecipeWriterTest() {
    // A table not yet filled holds kUnknownUnit for every pair, so this must come before any
    // normalising, or even "lb" would be refused.
    InitUnitCodes(codes_);
    store_.title.Assign("Test");
    store_.servings = 4;
  }

  // Writes the store's recipe after `before` in the output and in the
  // progress stream; returns all that was written to the output, leaves
  // what the progress stream got in progress_. The recipe is written twice,
  // normalised first and then written, and normalised as it is written,
  // which must give the same bytes; the store is left as the second left it.
  std::string Write(std::string_view before = "") {
    auto apart = std::make_unique<RecipeStore>(store_);
    const auto [apart_output, apart_progress] = WriteOnce(
        before, [&](const RecipeNormaliser& normaliser, RecipeWriter& writer) {
          normaliser.NormaliseRecipe(*apart);
          writer.WriteRecipe(*apart);
        });
    const auto [output, progress] = WriteOnce(
        before, [&](const RecipeNormaliser& normaliser, RecipeWriter& writer) {
          writer.NormaliseAndWriteRecipe(normaliser, store_);
        });
    EXPECT_EQ(output, apart_output);
    EXPECT_EQ(progress, apart_progress);
    progress_ = progress;
    return output;
  }

  // What `write` writes after `before` to the output and to the progress
  // stream.
  template <typename Write>
  std::pair<std::string, std::string> WriteOnce(std::string_view before,
                                                Write write) {
    StringSink output_sink;
    StringSink progress_sink;
    BufferedWriter output(output_sink);
    BufferedWriter progress(progress_sink);
    RecipeNormaliser normaliser(codes_);
    RecipeWriter writer(output, progress);
    output.Append(before);
    progress.Append(before);
    write(normaliser, writer);
    EXPECT_TRUE(output.Flush());
    EXPECT_TRUE(progress.Flush());
    return {output_sink.bytes(), progress_sink.bytes()};
  }

  // Appends ingredients and directions, so it expects a store that has none yet.
  static void FillChickenSoup(RecipeStore& store) {
    store.title.Assign("Chicken Soup");
    store.categories[0].Assign("soups");
    store.categories[1].Assign("POULTRY");
    store.servings = 6;
    AddIngredient(store, Quantity::FromInt(3), "lb ", "chicken pieces");
    // Three halves is written as "  1 1/2", right-aligned in the seven quantity columns.
    AddIngredient(store, Quantity::FromRatio(3, 2), "c ", "diced carrots");
    // Meets two rules at once: the "cl" code becomes "ea" with "cl" moved into the text, and " -"
    // becomes ";".
    AddIngredient(store, Quantity::FromInt(2), "cloves ", "garlic -minced");
    AddIngredient(store, Quantity::FromInt(1), "med ", "onion, chopped");
    AddIngredient(store, Quantity::FromInt(1), "Tbsp ", "parsley");
    // An empty quantity, which normalising turns into 1.
    AddIngredient(store, Quantity(), "x ", "salt to taste");
    // "bo" is neither an accepted code nor in the remap table, so this is the one entry that gives
    // a warning.
    AddIngredient(store, Quantity::FromInt(1), "box ", "noodles");
    AddDirection(store, "Boil the chicken in 8 cups of water for one hour.");
    AddDirection(store, "Add the vegetables and cook until tender, about 20");
    AddDirection(store, "minutes. Season to taste.");
  }

  // The line with the given 1-based number in `block`, without its CR LF.
  static std::string Line(const std::string& block, int number) {
    std::size_t start = 0;
    // Adding 2 steps over the CR LF. The block must have at least `number` lines, since a failed
    // find is not checked.
    for (int i = 1; i < number; ++i) start = block.find("\r\n", start) + 2;
    return block.substr(start, block.find("\r\n", start) - start);
  }

  UnitCodeTable codes_;
  RecipeStore store_;
  std::string progress_;
};

TEST_F(RecipeWriterTest, EmptyRecipeGivesTheNineLineBlock) {
  // With all slots empty, the categories line still ends in three blanks: one from the label and
  // two separators.
  EXPECT_EQ(Write(),
            "----- Recipe in Dish-Keeper v6.2 Importable Format\r\n"
            "\r\n"
            "     Title: Test\r\n"
            "Categories:   \r\n"
            "  Servings: 4\r\n"
            "\r\n"
            "      1 x  (No Ingredients)\r\n"
            "\r\n"
            "-----\r\n");
  EXPECT_EQ(progress_, "");
}

TEST_F(RecipeWriterTest, WritesTheChickenSoupBlockAndItsWarning) {
  FillChickenSoup(store_);

  EXPECT_EQ(Write(),
            "----- Recipe in Dish-Keeper v6.2 Importable Format\r\n"
            "\r\n"
            "     Title: Chicken Soup\r\n"
            "Categories: Soups Poultry \r\n"
            "  Servings: 6\r\n"
            "\r\n"
            "      3 lb Chicken pieces\r\n"
            "  1 1/2 c  Diced carrots\r\n"
            "      2 ea cl Garlic;minced\r\n"
            "      1 ea Med Onion, chopped\r\n"
            "      1 T  Parsley\r\n"
            "      1 x  Salt to taste\r\n"
            "      1 ea Box noodles\r\n"
            "\r\n"
            "  Boil the chicken in 8 cups of water for one hour. Add the "
            "vegetables and\r\n"
            "  cook until tender, about 20 minutes. Season to taste.\r\n"
            "-----\r\n");
  EXPECT_EQ(progress_,
            " Invalid unit (bo) changed to \"ea\".\r\n"
            "      1 ea Box noodles\r\n");
  EXPECT_TRUE(store_.ingredients[5].quantity == Quantity::FromInt(1));
}

// Lines are put together in the buffer where they fit whole, and appended
// piece by piece where the buffer is nearly full: both give the same bytes,
// wherever in the block, or in the warnings on the progress stream, the
// buffer ends. The warnings name codes of two, one and no characters, and
// one ingredient line is as long as a line can be.
TEST_F(RecipeWriterTest, SameBlockWhereverTheBufferEnds) {
  const auto fill = [](RecipeStore& store) {
    FillChickenSoup(store);
    AddIngredient(store, Quantity::FromRatio(3, 2), "tsp ",
                  "chopped fresh flat parsley l");
    AddIngredient(store, Quantity::FromInt(1), "c", "");
    AddIngredient(store, Quantity::FromInt(12), "", "");
  };
  fill(store_);
  const std::string block = Write();
  const std::string warnings = progress_;
  ASSERT_NE(warnings.find("(c)"), std::string::npos);
  ASSERT_NE(warnings.find("()"), std::string::npos);
  for (std::size_t room = 0; room <= block.size() + 80; ++room) {
    SCOPED_TRACE(testing::Message() << room << " bytes of room");
    const std::string filler(BufferedWriter::kBufferSize - room, '.');
    store_ = RecipeStore();
    fill(store_);
    ASSERT_EQ(Write(filler), filler + block);
    ASSERT_EQ(progress_, filler + warnings);
  }
}

TEST_F(RecipeWriterTest, ServingsOutsideOneTo9999BecomeOne) {
  struct {
    std::uint16_t servings;
    std::string_view line;
    std::uint16_t stored;
  } const cases[] = {
      {0, "  Servings: 1", 1},          {10000, "  Servings: 1", 1},
      {65535, "  Servings: 1", 1},      {9999, "  Servings: 9999", 9999},
      {1, "  Servings: 1", 1},          {9, "  Servings: 9", 9},
      {10, "  Servings: 10", 10},       {205, "  Servings: 205", 205},
      {1000, "  Servings: 1000", 1000}, {1001, "  Servings: 1001", 1001},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.servings);
    store_.servings = c.servings;
    EXPECT_EQ(Line(Write(), 5), c.line);
    EXPECT_EQ(store_.servings, c.stored);
  }
}

#if !defined(NDEBUG) && GTEST_HAS_DEATH_TEST
// Servings of five digits would leave four bytes of the line unwritten;
// normalising never leaves them, and the writer stops on them.
TEST_F(RecipeWriterTest, FiveDigitServingsStopADebugBuild) {
  store_.servings = 10000;
  StringSink sink;
  BufferedWriter output(sink);
  BufferedWriter progress(sink);
  RecipeWriter writer(output, progress);
  EXPECT_DEATH(writer.WriteRecipe(store_), "servings");
}
#endif

TEST_F(RecipeWriterTest, CategoriesAreCapitalisedTrimmedAndAlwaysSeparated) {
  struct {
    std::string_view slots[kCategorySlots];
    std::string_view line;
  } const cases[] = {
      {{"dessert", "", ""}, "Categories: Dessert  "},
      {{"", "", ""}, "Categories:   "},
      {{"pies   ", "   ", "BREADS"}, "Categories: Pies  Breads"},
      {{"mAIN", "side", "x "}, "Categories: Main Side X"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    for (std::size_t i = 0; i < store_.categories.size(); ++i) {
      store_.categories[i].Assign(c.slots[i]);
    }
    std::string line = Line(Write(), 4);
    EXPECT_EQ(line, c.line);
    // The tidied slots stay in the store.
    std::string joined = "Categories: ";
    joined.append(store_.categories[0].view()).append(" ");
    joined.append(store_.categories[1].view()).append(" ");
    joined.append(store_.categories[2].view());
    EXPECT_EQ(joined, c.line);
  }
}

// The first line takes 2 + 50 + 1 + 23 = 76 columns; the second direction's trailing blank is
// dropped from it, and the empty rest becomes a line of its own.
TEST_F(RecipeWriterTest, EmptyLastDirectionIsWrittenAsTheIndentAlone) {
  std::string first(50, 'a');
  std::string second = std::string(23, 'c') + " ";
  AddDirection(store_, first);
  AddDirection(store_, second);
  std::string block = Write();
  EXPECT_EQ(Line(block, 9), "  " + first + " " + std::string(23, 'c'));
  EXPECT_EQ(Line(block, 10), "  ");
  EXPECT_EQ(Line(block, 11), "-----");
}

}  // namespace
}  // namespace rcpcnv
