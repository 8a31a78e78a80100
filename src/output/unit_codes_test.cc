/*
 * Checks the unit lookups against tables that InitUnitCodes fills, first which codes are accepted,
 * then how the remap rows rewrite others. Each test sets up its own table before any lookup.
 */
#include "output/unit_codes.h"

#include <gtest/gtest.h>

#include <string_view>

namespace rcpcnv {
namespace {

struct KnownUnitCase {
  std::string_view code;
  bool known;
};

// The trailing blank counts: "x " is accepted and "x" is not, so a short code is not padded before
// it is compared.
constexpr KnownUnitCase kKnownUnitCases[] = {
    {"ml", true},
    {"x ", true},
    {"ea", true},
    {"T ", true},
    {"t ", true},
    {"tsp", true},  // cut to "ts"
    {"EA", false},
    {"Ml", false},
    {"t", false},
    {"x", false},
    {"", false},
    {"tB", false},
    {"me", false},
    {"eax", true},
    // The first character of an accepted code is no code on its own, even
    // where the second stands right after it.
    {std::string_view("ts", 1), false},
    {std::string_view("ml", 1), false},
};

TEST(UnitCodesTest, IsKnownUnitComparesTwoCharactersExactly) {
  UnitCodeTable codes;
  InitUnitCodes(codes);
  for (const KnownUnitCase& c : kKnownUnitCases) {
    // The brackets make a trailing blank visible in a failure message, "[t ]" against "[t]".
    SCOPED_TRACE(testing::Message() << "[" << c.code << "]");
    EXPECT_EQ(IsKnownUnit(codes, c.code), c.known);
  }
}

TEST(UnitCodesTest, RemapRowsTakeUnacceptedCodesToAcceptedOnes) {
  UnitCodeTable codes;
  InitUnitCodes(codes);
  const UnitRemap* med = FindUnitRemap(codes, "md");
  ASSERT_NE(med, nullptr);
  EXPECT_EQ(med->new_code, "ea");
  EXPECT_EQ(med->prefix, "Med ");
  EXPECT_EQ(FindUnitRemap(codes, "MD"), nullptr);
  EXPECT_EQ(FindUnitRemap(codes, "oz"), nullptr);
  EXPECT_EQ(FindUnitRemap(codes, "m"), nullptr);
  EXPECT_EQ(FindUnitRemap(codes, std::string_view("me", 1)), nullptr);
  EXPECT_EQ(FindUnitRemap(codes, ""), nullptr);
  for (const UnitRemap& row : kUnitRemapTable) {
    SCOPED_TRACE(row.code);
    // Comparing addresses shows that the lookup returns this very row; a second row with the same
    // code would fail here.
    EXPECT_EQ(FindUnitRemap(codes, row.code), &row);
    EXPECT_FALSE(IsKnownUnit(codes, row.code));
    // With the check before it, this rules out chains: an accepted new code cannot be the code of
    // another row.
    EXPECT_TRUE(IsKnownUnit(codes, row.new_code));
  }
}

}  // namespace
}  // namespace rcpcnv
