/*
 * Checks which rewrites the conversion reports to the cook, and in what words. Most tests build an
 * export record from numbered fields, run the entire conversion over it in memory with a
 * ChangeList attached, and compare the resulting lines word for word. One test goes round the
 * conversion and hands the finder a store filled by hand, since a single record never fills a real
 * one. The last two check that an unaltered recipe yields no change, and that listing changes
 * leaves the converted file and the progress stream as they were.
 */
#include "driver/recipe_changes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/test_doubles.h"
#include "driver/conversion.h"
#include "input/record_reader.h"
#include "output/unit_codes.h"
#include "recipe/recipe_store.h"

namespace rcpcnv {
namespace {

// One record of an MKC export, its fields given by number; the others empty.
std::string Record(const std::map<int, std::string>& fields) {
  std::string line;
  // The map is ordered by number, so its last key tells how many fields to write; the gaps below
  // it become empty quoted fields. {1: Stew, 4: Beef} gives "Stew","","","Beef". An empty map
  // still gives one empty field.
  const int last = fields.empty() ? 1 : fields.rbegin()->first;
  for (int number = 1; number <= last; ++number) {
    if (number > 1) line += ',';
    const auto field = fields.find(number);
    line += '"';
    if (field != fields.end()) line += field->second;
    line += '"';
  }
  return line + "\r\n";
}

// What one conversion wrote, copied out of the sinks, which end with Convert.
struct Converted {
  std::string output;
  std::string progress;
  std::string changes;  // the change lines and the summary
};

// Runs one conversion from memory to memory. It uses EXPECT and not ASSERT because a fatal
// assertion can only return from a function without a result, and this one returns the three
// texts.
Converted Convert(std::string_view input, bool list_changes) {
  MemorySource source(input);
  StringSink output_sink;
  StringSink progress_sink;
  StringSink changes_sink;
  BufferedWriter output(output_sink);
  BufferedWriter progress(progress_sink);
  BufferedWriter changes_out(changes_sink);
  ChangeList changes(changes_out);
  EXPECT_EQ(ConvertCollection(source, output, progress, false,
                              list_changes ? &changes : nullptr),
            ConversionStatus::kConverted);
  // Without this condition the run without a list would still get the line "No recipe was
  // changed.", and its changes would not be empty.
  if (list_changes) changes.AppendSummary();
  // The writers hold bytes back until they are flushed, so all three are flushed before the sinks
  // are read.
  EXPECT_TRUE(output.Flush());
  EXPECT_TRUE(progress.Flush());
  EXPECT_TRUE(changes_out.Flush());
  return {output_sink.bytes(), progress_sink.bytes(), changes_sink.bytes()};
}

// The change lines of a one-recipe export titled Stew, without the summary.
std::vector<std::string> ChangesOf(std::map<int, std::string> fields) {
  // This adds the title only where the case gives none, as emplace leaves an existing field 1
  // alone. The title then appears in the front of each expected line.
  fields.emplace(1, "Stew");
  const std::string changes = Convert(Record(fields), true).changes;
  std::vector<std::string> lines;
  // Relies on every line ending in a carriage return and a line feed; the two characters are
  // stepped over and are not part of the line kept.
  for (std::size_t at = 0; at < changes.size();) {
    const std::size_t end = changes.find("\r\n", at);
    lines.push_back(changes.substr(at, end - at));
    at = end + 2;
  }
  // The summary starts at the first line that is no recipe's.
  while (!lines.empty() && !lines.back().starts_with("Recipe ")) {
    // Neither the total, nor the indented counts, nor "No recipe was changed." begins with "Recipe
    // ", so a recipe without changes leaves an empty vector.
    lines.pop_back();
  }
  return lines;
}

// The fields of one recipe and its change lines in the order they are reported: cut fields,
// categories, servings, then the ingredients by field number. Within an ingredient the text comes
// first, then the unit, then the amount.
struct Case {
  std::map<int, std::string> fields;
  std::vector<std::string> changes;
};

// Compares whole vectors, so a line too many or out of order fails as well as a missing one. The
// fields are spelled out beside a failure to tell which case of the table it was.
void ExpectChanges(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& [number, text] : c.fields) {
      shown += std::to_string(number) + "=[" + text + "] ";
    }
    EXPECT_EQ(ChangesOf(c.fields), c.changes) << shown;
  }
}

TEST(RecipeChangesTest, IngredientTextsCut) {
  // The cut falls where the written text runs out of its 28 characters. "Med " takes four of them,
  // which leaves 24 for the typed text, so "e, or grated" is lost. A mended dash turns the two
  // characters " -" into one ";", so with "Med " in front 25 typed characters fit into those 24,
  // and the loss starts at "d very thin". An ingredient that does not start with an amount loses
  // its first character unless that is a blank.
  ExpectChanges({
      {{{16, "1 c finely chopped fresh flat-leaf parsley"}},
       {"Recipe 1, Stew: 1 c finely chopped fresh flat-leaf parsley became "
        "1 c  Finely chopped fresh flat-le: \"af parsley\" was cut off: the "
        "text holds 28 characters"}},
      // The word put in front pushes the end out.
      {{{16, "1 med onions, chopped very fine, or grated"}},
       {"Recipe 1, Stew: 1 med onions, chopped very fine, or grated became 1 "
        "ea Med Onions, chopped very fin: \"e, or grated\" was cut off: the "
        "text holds 28 characters",
        "Recipe 1, Stew: 1 med onions, chopped very fine, or grated became 1 "
        "ea Med Onions, chopped very fin: the unit \"med\" became ea and went "
        "into the text"}},
      // A mended dash gives the text one character more room.
      {{{16, "1 lb onions -chopped and sliced very thin"}},
       {"Recipe 1, Stew: 1 lb onions -chopped and sliced very thin became 1 "
        "lb Onions;chopped and sliced v: \"ery thin\" was cut off: the text "
        "holds 28 characters"}},
      // Both: the dash mended in what the word in front leaves.
      {{{16, "1 med onions -chopped and sliced very thin"}},
       {"Recipe 1, Stew: 1 med onions -chopped and sliced very thin became 1 "
        "ea Med Onions;chopped and slice: \"d very thin\" was cut off: the "
        "text holds 28 characters",
        "Recipe 1, Stew: 1 med onions -chopped and sliced very thin became 1 "
        "ea Med Onions;chopped and slice: the unit \"med\" became ea and "
        "went into the text"}},
      {{{16, "salt to taste"}},
       {"Recipe 1, Stew: salt to taste became 1 x  Alt to taste: its first "
        "character \"s\" was dropped"}},
      {{{16, "x"}},
       {"Recipe 1, Stew: x became 1 x  ?: its first character \"x\" became "
        "\"?\""}},
      {{{16, "1 c x"}},
       {"Recipe 1, Stew: 1 c x became 1 c: \"x\" was dropped: a single "
        "character is no text"}},
      {{{16, "1 heaping-tablespoon sugar"}},
       {"Recipe 1, Stew: 1 heaping-tablespoon sugar became 1 ea "
        "Heaping-tablespsugar: the unit word lost \"oon\": it holds 15 "
        "characters",
        "Recipe 1, Stew: 1 heaping-tablespoon sugar became 1 ea "
        "Heaping-tablespsugar: the unit \"heaping-tablesp\" became ea and "
        "went into the text"}},
      // Nothing lost: a blank first character, a text of 28.
      {{{16, " salt to taste"}, {17, "1 c finely chopped fresh flat-le"}}, {}},
  });
}

TEST(RecipeChangesTest, UnitWordsThatBecameEa) {
  // The wording depends on whether the word went into the text whole. "boxes" did, so it "went
  // into the text"; "small" was shortened to "Sm", so the line quotes what stands there instead.
  // "cloves" leaves "cl" in the text only because that text names garlic.
  ExpectChanges({
      {{{16, "2 boxes crackers"}},
       {"Recipe 1, Stew: 2 boxes crackers became 2 ea Boxes crackers: the "
        "unit \"boxes\" became ea and went into the text"}},
      {{{16, "2 eggs"}},
       {"Recipe 1, Stew: 2 eggs became 2 ea Eggs: the unit \"eggs\" became "
        "ea and went into the text"}},
      {{{16, "1 small potato"}},
       {"Recipe 1, Stew: 1 small potato became 1 ea Sm Potato: the unit "
        "\"small\" became ea, with \"Sm\" in the text"}},
      {{{16, "2 cloves garlic, minced"}},
       {"Recipe 1, Stew: 2 cloves garlic, minced became 2 ea cl Garlic, "
        "minced: the unit \"cloves\" became ea, with \"cl\" in the text"}},
      {{{16, "3 carrots, sliced"}},
       {"Recipe 1, Stew: 3 carrots, sliced became 3 ea Carrots, sliced: the "
        "unit \"carrots,\" became ea and went into the text"}},
      // Accepted and remapped units with their own meaning stay unreported.
      {{{16, "1 tsp. salt"},
        {17, "1 Tbsp butter"},
        {18, "1 cup milk"},
        {19, "1 pinch nutmeg"},
        {20, "1 can soup"},
        {21, "2 lbs beef"},
        {22, "1 pkg yeast"},
        {23, "3 dashes pepper"},
        {24, "12"}},
       {}},
  });
}

TEST(RecipeChangesTest, UnitCodesThatMeanSomethingElse) {
  // A meaning is looked up only when no word was moved into the text. "4 ears corn" is also
  // written with the code ea, but nothing stands in front of "Corn", so it is reported here as a
  // changed meaning. "2 cloves minced" names no garlic, so it keeps the code cl and is reported as
  // a centilitre.
  ExpectChanges({
      {{{16, "2 pints water"}},
       {"Recipe 1, Stew: 2 pints water became 2 pn Water: pn is a pinch"}},
      {{{16, "2 pieces chicken"}},
       {"Recipe 1, Stew: 2 pieces chicken became 2 pn Chicken: pn is a "
        "pinch"}},
      {{{16, "2 cloves minced"}},
       {"Recipe 1, Stew: 2 cloves minced became 2 cl Minced: cl is a "
        "centilitre"}},
      {{{16, "2 garlic cloves"}},
       {"Recipe 1, Stew: 2 garlic cloves became 2 ga Cloves: ga is a "
        "gallon"}},
      {{{16, "4 ears corn"}},
       {"Recipe 1, Stew: 4 ears corn became 4 ea Corn: ea is each"}},
      {{{16, "2 cubes bouillon"}},
       {"Recipe 1, Stew: 2 cubes bouillon became 2 c  Bouillon: c is a "
        "cup"}},
      {{{16, "1 pat butter"}},
       {"Recipe 1, Stew: 1 pat butter became 1 pk Butter: pk is a "
        "package"}},
  });
}

TEST(RecipeChangesTest, AmountsReadOtherwise) {
  // Only the first reason that fits an amount is given. 1234567890 is both longer than eight
  // characters and longer than five digits, and the line names the eight. An amount ended by a
  // blank or a full stop counts as misread only if more of a number follows, as in "1 1/2" or
  // "1.5". For "2lg" the quoted amount is "2l", the text handed to the parser, not the digit
  // alone. 1/10 shown as 1/8 is 25% away, well past the 5% allowed.
  ExpectChanges({
      {{{16, "1 1/2 c flour"}},
       {"Recipe 1, Stew: 1 1/2 c flour became 1 ea 1/2 c flour: the unit "
        "\"1/2\" became ea and went into the text",
        "Recipe 1, Stew: 1 1/2 c flour became 1 ea 1/2 c flour: the amount "
        "was read as \"1\": a blank ends it"}},
      {{{16, "1.5 c milk"}},
       {"Recipe 1, Stew: 1.5 c milk became 1 ea .5 c milk: the unit \".\" "
        "became ea and went into the text",
        "Recipe 1, Stew: 1.5 c milk became 1 ea .5 c milk: the amount was "
        "read as \"1\": a full stop ends it"}},
      {{{16, "2lg eggs"}},
       {"Recipe 1, Stew: 2lg eggs became 1 ea Lg Eggs: the unit \"lg\" "
        "became ea and went into the text",
        "Recipe 1, Stew: 2lg eggs became 1 ea Lg Eggs: the amount \"2l\" "
        "could not be read, so it became 1"}},
      {{{16, "0 c sugar"}},
       {"Recipe 1, Stew: 0 c sugar became 1 c  Sugar: the amount \"0\" is "
        "0, which the file shows as 1"}},
      {{{16, "1234567890 c sugar"}},
       {"Recipe 1, Stew: 1234567890 c sugar became 12345 c  Sugar: the "
        "amount \"1234567890\" was cut to its first eight characters"}},
      {{{16, "123456 g flour"}},
       {"Recipe 1, Stew: 123456 g flour became 12345 g  Flour: the amount "
        "\"123456\" keeps only five digits of each part"}},
      {{{16, "1/10 c milk"}},
       {"Recipe 1, Stew: 1/10 c milk became 1/8 c  Milk: the amount "
        "\"1/10\" is shown as 1/8, more than 5% away"}},
      {{{16, "1/32 t salt"}},
       {"Recipe 1, Stew: 1/32 t salt became +++++ t  Salt: the amount "
        "\"1/32\" is out of the range the file shows: +++++"}},
      // Within 5%: 1 3/8 shows as 1 1/3; 1/3 as 1/3.
      {{{16, "1-3/8 c flour"}, {17, "1/3 c milk"}, {18, "1000.5 g flour"}},
       {"Recipe 1, Stew: 1000.5 g flour became 1000 ea .5 g flour: the unit "
        "\".\" became ea and went into the text",
        "Recipe 1, Stew: 1000.5 g flour became 1000 ea .5 g flour: the "
        "amount was read as \"1000\": a full stop ends it"}},
  });
}

TEST(RecipeChangesTest, ServingsReadOtherwise) {
  // Blanks, a plus sign and leading zeros are taken off before the typed number is compared with
  // the stored one, so " 4" and "+4" are no change. "4 " is reported because the store holds 1 for
  // it, not because of the blank itself. For "12345" the leftover "5" selects the reason about
  // four characters; "$10" has nothing left over and a result other than the default, which
  // selects the last reason.
  ExpectChanges({
      {{{15, "6-8"}},
       {"Recipe 1, Stew: servings \"6-8\" became servings 1: not a whole "
        "number of servings"}},
      {{{15, "4 "}},
       {"Recipe 1, Stew: servings \"4 \" became servings 1: not a whole "
        "number of servings"}},
      {{{15, "0"}},
       {"Recipe 1, Stew: servings \"0\" became servings 1: not a whole "
        "number of servings"}},
      {{{15, "12345"}},
       {"Recipe 1, Stew: servings \"12345\" became servings 1234: only the "
        "first four characters are read"}},
      {{{15, "$10"}},
       {"Recipe 1, Stew: servings \"$10\" became servings 16: read as a "
        "number written otherwise"}},
      {{{15, " 4"}}, {}},
      {{{15, "+4"}}, {}},
      {{{15, ""}}, {}},
  });
}

TEST(RecipeChangesTest, CategoriesCut) {
  // The reason turns on a blank within the first 11 characters. "Main Dishes" has one, while
  // "Vegetarianism" has none and loses its last two letters to the capacity. In " Soups" the blank
  // comes first, so the word kept is empty.
  ExpectChanges({
      {{{3, "Main Dishes"}},
       {"Recipe 1, Stew: category \"Main Dishes\" became category \"Main\": "
        "a category keeps only its first word"}},
      {{{4, "Vegetarianism"}},
       {"Recipe 1, Stew: category \"Vegetarianism\" became category "
        "\"Vegetariani\": a category holds 11 characters"}},
      {{{5, " Soups"}},
       {"Recipe 1, Stew: category \" Soups\" became an empty category: a "
        "category keeps only its first word"}},
      // Letter case and a trailing blank are no cut; BLANK is no category.
      {{{3, "SOUPS"}, {4, "Soups "}, {5, "BLANK"}}, {}},
  });
}

TEST(RecipeChangesTest, FieldsCutAtFifty) {
  const std::string long_title(55, 'T');
  const std::string long_direction(60, 'd');
  ExpectChanges({
      {{{13, long_direction}},
       {"Recipe 1, Stew: " + long_direction.substr(0, 50) +
        ": a direction was longer than 50 characters; the rest was lost"}},
      // Fields the conversion does not use are not reported.
      {{{2, long_direction}}, {}},
  });
  // Text after a closing quote joins the field it closed, and is cut there
  // too.
  const std::string appended =
      "\"Stew\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
      "\"\",\"\",\"" +
      std::string(40, 'd') + "\"" + std::string(20, 'e') + "\r\n";
  // The 40 d and 20 e join into one field of 60, of which 50 are kept: all the d and ten e.
  // Nothing is given as written, so the line has no "became".
  EXPECT_EQ(Convert(appended, true).changes,
            "Recipe 1, Stew: " + std::string(40, 'd') + std::string(10, 'e') +
                ": a direction was longer than 50 characters; the rest was "
                "lost\r\n"
                "1 change:\r\n"
                "  1 Fields cut at 50 characters\r\n");
  // The x before the first quote belongs to no field. There is no typed text to quote for it, so
  // the reason follows the title directly, and it is counted under the same heading as the cut
  // title.
  const std::string changes =
      Convert(Record({{1, long_title}}) + "x\"Soup\"\r\n", true).changes;
  EXPECT_EQ(changes,
            "Recipe 1, " + long_title.substr(0, 50) + ": " +
                long_title.substr(0, 50) +
                ": the title was longer than 50 characters; the rest was "
                "lost\r\n"
                "Recipe 2, Soup: text outside the quoted fields of the line "
                "was lost\r\n"
                "2 changes:\r\n"
                "  2 Fields cut at 50 characters\r\n");
}

TEST(RecipeChangesTest, EntriesBeyondTheStoreAreReportedDropped) {
  // The finder keeps a reference to this table, so it is filled first and outlives the finder.
  UnitCodeTable codes;
  InitUnitCodes(codes);
  RecordFields fields;
  const std::string bytes = Record({{1, "Stew"},
                                    {13, "Boil."},
                                    {16, "1 c milk"},
                                    {17, "2 c water"},
                                    {32, "Serve."}});
  MemorySource source(bytes);
  RecordReader reader(source);
  reader.ArmFirstByteCheck();
  ASSERT_TRUE(reader.ReadBlock());
  // The finder needs real fields to compare, so the test stops here if the record could not be
  // read.
  ASSERT_EQ(reader.ReadRecord(fields), ReadOutcome::kRecord);
  // A store that took one ingredient and one direction of the record.
  RecipeStore store;
  ClearRecipe(store);
  store.title.Assign("Stew");
  // The record has no servings field, so the servings check returns before it looks at this
  // number.
  store.servings = 1;
  // The entry must look as normalising would leave "1 c milk": the finder maps and normalises
  // field 16 again and asserts that text and unit code agree with the store.
  AddIngredient(store, Quantity::FromInt(1), "c ", "Milk");
  store.ingredients[0].unit_code.Assign("c ");
  *TakeDirection(store) = DirectionLine("Boil.");
  StringSink sink;
  BufferedWriter out(sink);
  ChangeList list(out);
  // Field 17 finds no second entry in the store and counts as a dropped ingredient. Fields 13 and
  // 32 are two directions against one kept, so one direction is dropped.
  ChangeFinder(codes).FindChanges(fields, store, "7", list);
  ASSERT_TRUE(out.Flush());
  EXPECT_EQ(sink.bytes(),
            "Recipe 7, Stew: 1 ingredients and 1 directions dropped: a "
            "recipe holds 100 entries\r\n");
}

TEST(RecipeChangesTest, RecipeWithoutRewriteReportsNothing) {
  // Near misses of the other tests: the dash in "1-1/2" joins the whole number to its fraction
  // where a blank would end the amount, and "Toast" has neither servings nor ingredients, which is
  // no change either.
  const std::string input = Record({{1, "Beef Stew"},
                                    {3, "Main"},
                                    {4, "Beef"},
                                    {13, "Brown the beef."},
                                    {15, "6"},
                                    {16, "2 lb beef"},
                                    {17, "1/2 tsp. salt"},
                                    {18, "1-1/2 c water"},
                                    {19, "3 T flour"}}) +
                            Record({{1, "Toast"}});
  EXPECT_EQ(Convert(input, true).changes, "No recipe was changed.\r\n");
}

// The list is beside the conversion: the file and the progress stream are
// the same with it and without it.
TEST(RecipeChangesTest, ListingChangesLeavesOutputAndProgressAlone) {
  const std::string input = Record({{1, "Stew"},
                                    {3, "Main Dishes"},
                                    {15, "6-8"},
                                    {16, "2 pints water"},
                                    {17, "1 box crackers"},
                                    {18, "1 1/2 c flour"},
                                    {19, "salt to taste"}}) +
                            Record({{1, std::string(70, 'T')}, {16, "2 eggs"}});
  const Converted plain = Convert(input, false);
  const Converted listed = Convert(input, true);
  EXPECT_EQ(listed.output, plain.output);
  EXPECT_EQ(listed.progress, plain.progress);
  // Without a list even the summary is left out.
  EXPECT_EQ(plain.changes, "");
  // The three moved words are "box", the "1/2" of the flour and "eggs"; the flour counts a second
  // time as an amount. "pints" is the changed meaning, "salt to taste" the cut text, and the title
  // of 70 characters the cut field. With servings and category that makes nine. Kinds without a
  // change get no line, so dropped entries are absent.
  EXPECT_TRUE(listed.changes.ends_with(
      "9 changes:\r\n"
      "  1 Ingredient texts cut\r\n"
      "  3 Unit words that became ea and moved into the text\r\n"
      "  1 Unit codes that mean something else\r\n"
      "  1 Amounts read otherwise than typed\r\n"
      "  1 Servings read otherwise than typed\r\n"
      "  1 Categories cut\r\n"
      "  1 Fields cut at 50 characters\r\n"))
      << listed.changes;
}

}  // namespace
}  // namespace rcpcnv
