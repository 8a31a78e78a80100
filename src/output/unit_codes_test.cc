#include "output/unit_codes.h"

#include <gtest/gtest.h>

#include <string_view>

namespace rcpcnv {
namespace {

struct KnownUnitCase {
  std::string_view code;
  bool known;
};

constexpr KnownUnitCase kKnownUnitCases[] = {
    {"ml", true},  {"x ", true},  {"ea", true},  {"T ", true},
    {"t ", true},  {"tsp", true},  // cut to "ts"
    {"EA", false}, {"Ml", false}, {"t", false},  {"x", false},
    {"", false},   {"tB", false}, {"me", false}, {"eax", true},
};

TEST(UnitCodesTest, IsKnownUnitComparesTwoCharactersExactly) {
  UnitCodeTable codes;
  InitUnitCodes(codes);
  for (const KnownUnitCase& c : kKnownUnitCases) {
    SCOPED_TRACE(testing::Message() << "[" << c.code << "]");
    EXPECT_EQ(IsKnownUnit(codes, c.code), c.known);
  }
}

TEST(UnitCodesTest, RemapRowsTakeUnacceptedCodesToAcceptedOnes) {
  const UnitRemap* med = FindUnitRemap("md");
  ASSERT_NE(med, nullptr);
  EXPECT_EQ(med->new_code, "ea");
  EXPECT_EQ(med->prefix, "Med ");
  EXPECT_EQ(FindUnitRemap("MD"), nullptr);
  EXPECT_EQ(FindUnitRemap("oz"), nullptr);
  UnitCodeTable codes;
  InitUnitCodes(codes);
  for (const UnitRemap& row : kUnitRemapTable) {
    SCOPED_TRACE(row.code);
    EXPECT_FALSE(IsKnownUnit(codes, row.code));
    EXPECT_TRUE(IsKnownUnit(codes, row.new_code));
  }
}

}  // namespace
}  // namespace rcpcnv
