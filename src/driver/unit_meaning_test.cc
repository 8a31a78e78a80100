#include "driver/unit_meaning.h"

#include <gtest/gtest.h>

#include <string_view>

namespace rcpcnv {
namespace {

struct MeaningCase {
  std::string_view code;
  std::string_view unit_word;  // as the field holds it
  std::string_view other_meaning;
};

TEST(UnitMeaningTest, WordsThatMeanTheirCodeAndWordsThatDoNot) {
  constexpr MeaningCase kCases[] = {
      // Abbreviations, whole names, plurals and case all mean the code.
      {"ts", "tsp. ", ""},
      {"T ", "Tbsp ", ""},
      {"T ", "TBS ", ""},
      {"c ", "c.", ""},
      {"c ", "cups ", ""},
      {"pn", "pinches ", ""},
      {"lb", "lbs ", ""},
      {"lb", "pd ", ""},
      {"oz", "0z ", ""},
      {"ds", "dashes ", ""},
      {"pk", "pkg ", ""},
      {"x ", "x ", ""},
      {"ea", "each ", ""},
      // A word for another thing that the code's letters start.
      {"pn", "pints ", "a pinch"},
      {"pn", "pc ", "a pinch"},
      {"cl", "cloves ", "a centilitre"},
      {"ga", "garlic ", "a gallon"},
      {"fl", "flour ", "a fluid ounce"},
      {"ea", "ears ", "each"},
      {"c ", "cubes ", "a cup"},
      {"dr", "dried ", "a drop"},
      {"cn", "cake ", "a can"},
      // No word at all.
      {"ea", "", ""},
      {"ea", ". ", ""},
  };
  for (const MeaningCase& c : kCases) {
    EXPECT_EQ(OtherUnitMeaning(c.code, c.unit_word), c.other_meaning)
        << c.code << " [" << c.unit_word << "]";
  }
}

}  // namespace
}  // namespace rcpcnv
