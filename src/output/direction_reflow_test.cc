/*
 * Checks the exact bytes that ReflowDirections writes for a table of entry lists. Each case fills
 * a store of its own, is reflowed through a BufferedWriter into a StringSink, and is compared with
 * its expected lines once they are given their indent and line ends. The writer must be flushed
 * before the sink is read.
 */
#include "output/direction_reflow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/buffered_writer.h"
#include "common/test_doubles.h"
#include "recipe/recipe_store.h"
#include "recipe/recipe_store_testing.h"

namespace rcpcnv {
namespace {

// Holds no space when `c` is a letter, so a break falls only at a blank the case puts in, or after
// 74 characters.
std::string Run(char c, std::size_t n) { return std::string(n, c); }

struct ReflowCase {
  const char* name;
  std::vector<std::string> entries;
  // Without indent and line end. An empty string here is still a written line; an empty list means
  // no output at all.
  std::vector<std::string> reflowed;
};

// Lengths count the joining space: 40 + 1 + 33 = 74 stays whole, 40 + 1 + 34 = 75 is broken. Two
// entries of 75 make 151, cut to 150; the forced break after 74 leaves "a " and 74 b's, cut to 75
// characters, so 73 b's remain.
std::vector<ReflowCase> ReflowCases() {
  return {
      {"no entries", {}, {}},
      {"short entries merge",
       {"Mix well.", "Bake 1 hour."},
       {"Mix well. Bake 1 hour."}},
      {"join of 74 stays one line",
       {Run('a', 40), Run('b', 33)},
       {Run('a', 40) + " " + Run('b', 33)}},
      {"join of 75 breaks at the joining space",
       {Run('a', 40), Run('b', 34)},
       {Run('a', 40), Run('b', 34)}},
      {"space at 75 leaves an empty remainder",
       {Run('a', 50), Run('c', 23) + " "},
       {Run('a', 50) + " " + Run('c', 23), ""}},
      {"single entry is not reflowed",
       {"   Serve hot.  "},
       {"   Serve hot.  "}},
      {"leading blanks of a joined entry go",
       {"  Mix.", "Bake."},
       {"Mix. Bake."}},
      {"blanks after a break survive on the last line",
       {Run('a', 50), Run('b', 23) + "  " + Run('c', 20)},
       {Run('a', 50) + " " + Run('b', 23), " " + Run('c', 20)}},
      {"blanks after a break go when joined again",
       {Run('a', 50), Run('b', 23) + "  " + Run('c', 20), Run('d', 10)},
       {Run('a', 50) + " " + Run('b', 23), Run('c', 20) + " " + Run('d', 10)}},
      {"empty entries merge away", {"", "", "Stir."}, {"Stir."}},
      {"remainder is cut to 75",
       {Run('a', 24) + " " + Run('b', 50), Run('c', 50)},
       {Run('a', 24), Run('b', 50) + " " + Run('c', 24)}},
      {"the remainder is cut before it is joined again",
       {Run('a', 24) + " " + Run('b', 50), Run('c', 50), "d"},
       {Run('a', 24), Run('b', 50), Run('c', 24) + " d"}},
      {"a join of two full lines is cut to 150 first",
       {Run('a', 75), Run('b', 75)},
       {Run('a', 74), "a " + Run('b', 73)}},
      {"no space in the first 75 breaks after 74",
       {Run('a', 75), "bake"},
       {Run('a', 74), "a bake"}},
      {"merged lines break and merge again",
       {"Boil the chicken in 8 cups of water for one hour.",
        "Add the vegetables and cook until tender, about 20",
        "minutes. Season to taste."},
       {"Boil the chicken in 8 cups of water for one hour. Add the vegetables "
        "and",
        "cook until tender, about 20 minutes. Season to taste."}},
  };
}

// The lines as written, each after two blanks and before a line end.
std::string Written(const std::vector<std::string>& lines) {
  std::string written;
  for (const std::string& line : lines) written += "  " + line + "\r\n";
  return written;
}

TEST(ReflowDirectionsTest, JoinsAndBreaksEntriesAtSpaces) {
  for (const ReflowCase& c : ReflowCases()) {
    SCOPED_TRACE(c.name);
    RecipeStore store;
    for (const std::string& entry : c.entries) AddDirection(store, entry);

    StringSink sink;
    {
      BufferedWriter output(sink);
      ReflowWork work;
      // Text left in the work must not reach the output, as one ReflowWork serves many recipes.
      work.joined.Assign("left over from an earlier recipe");
      work.line.Assign("and a line left over too");
      ReflowDirections(store, work, output);
      ASSERT_TRUE(output.Flush());
    }
    // Comparing all bytes at once also catches a missing or surplus line.
    EXPECT_EQ(sink.bytes(), Written(c.reflowed));
  }
}

}  // namespace
}  // namespace rcpcnv
