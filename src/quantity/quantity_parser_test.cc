#include "quantity/quantity_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "common/real40.h"
#include "common/real40_testing.h"

namespace rcpcnv {
namespace {

Quantity Ratio(std::uint64_t num, std::uint64_t den) {
  return Quantity::FromRatio(num, den);
}

Quantity Whole(std::int64_t whole) { return Quantity::FromInt(whole); }

struct ValidCase {
  std::string_view text;
  Quantity expected;
};

const ValidCase kValidCases[] = {
    {"1", Whole(1)},
    {"1 ", Whole(1)},
    {"  12  ", Whole(12)},
    {"1/2", Ratio(1, 2)},
    {"1/2 ", Ratio(1, 2)},
    {"3/4", Ratio(3, 4)},
    {"10/4", Ratio(5, 2)},
    {"1/3", Ratio(1, 3)},
    {"1-1/2", Ratio(3, 2)},
    {"1-1/2 ", Ratio(3, 2)},
    {"2-2/3", Whole(2) + Ratio(2, 3)},
    {"1 1/2", Ratio(3, 2)},
    {".5", Ratio(1, 2)},
    {"1.5", Ratio(3, 2)},
    {"2.", Whole(2)},
    {".", Quantity()},
    {"0", Quantity()},
    {"1.2.3", Quantity()},
    {"1 /2", Whole(1)},  // empty numerator
    {".5/2", Ratio(1, 4)},
    {"1/.5", Whole(2)},
    {"123456", Whole(12345)},
    {".12345", Ratio(123, 1000)},
    // Decimals are read from their exact value, rounded once.
    {"0.285", Ratio(285, 1000)},
    {"2.25", Ratio(9, 4)},
    {"99999", Whole(99999)},
    {"00003", Whole(3)},
    // A whole part of .5 in a mixed number reads as 0.5.
    {".5-1/2", Whole(1)},
    // The leading "0" pushes the last character out of a full group.
    {".9999", Ratio(999, 1000)},
    // Malformed numerators read as 0; they are not errors.
    {"1.2.3/2", Quantity()},
    {"2 1.2.3/4", Whole(2)},
    {"./2", Quantity()},
    // Each group keeps its first five characters.
    {"1234567/2", Ratio(12345, 2)},
    {"1/1234567", Ratio(1, 12345)},
    {"123456-1/2", Whole(12345) + Ratio(1, 2)},
    {"1 1.23456/2", Whole(1) + Ratio(1234, 1000) / Whole(2)},
    {std::string_view("   3/4     ", 11), Ratio(3, 4)},
    // A blank closes the whole part; with no "/" after it, the last group is
    // taken as the whole part.
    {"1 2", Whole(2)},
    {"1-2/4", Ratio(3, 2)},
    {"0 1/4", Ratio(1, 4)},
    {"5./2", Ratio(5, 2)},
};

TEST(ParseQuantityTest, ReadsValidTexts) {
  for (const ValidCase& c : kValidCases) {
    SCOPED_TRACE(::testing::Message() << "text \"" << c.text << "\"");
    bool error = true;
    Quantity value = ParseQuantity(c.text, &error);
    EXPECT_FALSE(error);
    EXPECT_EQ(value, c.expected)
        << ToDouble(value) << " != " << ToDouble(c.expected);
  }
}

const std::string_view kRefusedTexts[] = {
    "",
    "   ",
    "-",
    "/",
    "-1",
    "/2",
    "1-",
    "1-2",
    "1-/2",
    "1/-2",
    "1/",
    "1/0",
    "1/2/3",
    "1/2-3",
    "1--1/2",
    "1  1/2",
    "1 - 1/2",
    "2l",
    "1,",
    // Further ways to refuse.
    " -1/2",
    "1/ 2",
    "1/2 3",
    "1 1 1/2",
    "1/.",
    "1/1.2.3",
    "1/00",
    "1/0.000",
    "\t1",
    "1\t",
    "1/2\x80",
    std::string_view("1\0", 2),
    "1e3",
    "+1",
};

TEST(ParseQuantityTest, RefusesOtherTextsWithZero) {
  for (std::string_view text : kRefusedTexts) {
    SCOPED_TRACE(::testing::Message() << "text \"" << text << "\"");
    bool error = false;
    Quantity value = ParseQuantity(text, &error);
    EXPECT_TRUE(error);
    EXPECT_TRUE(value.IsZero()) << ToDouble(value);
  }
}

TEST(ParseQuantityTest, ErrorFlagIsClearedOnEveryCall) {
  bool error = false;
  ParseQuantity("1/0", &error);
  ASSERT_TRUE(error);
  EXPECT_EQ(ParseQuantity("3", &error), Whole(3));
  EXPECT_FALSE(error);
}

TEST(ParseQuantityTest, LongTextsOfBlanks) {
  std::string padded = std::string(200, ' ') + "1-1/2" + std::string(50, ' ');
  bool error = true;
  EXPECT_EQ(ParseQuantity(padded, &error), Ratio(3, 2));
  EXPECT_FALSE(error);
  EXPECT_TRUE(ParseQuantity(std::string(255, ' '), &error).IsZero());
  EXPECT_TRUE(error);
}

}  // namespace
}  // namespace rcpcnv
