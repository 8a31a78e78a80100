#include "common/bounded_text.h"

#include <gtest/gtest.h>

#include <string_view>

#include "common/text_case.h"

namespace rcpcnv {
namespace {

TEST(BoundedTextTest, AssignKeepsFirstCharactersUpToCapacity) {
  BoundedText<4> text;
  text.Assign("abcdef");
  EXPECT_EQ(text.view(), "abcd");
  text.Assign("xy");
  EXPECT_EQ(text.view(), "xy");
}

TEST(BoundedTextTest, AppendToFullTextDropsWhatDoesNotFit) {
  BoundedText<4> text("ab");
  text.Append("cde");
  EXPECT_EQ(text.view(), "abcd");
  text.Append('z');
  EXPECT_EQ(text.view(), "abcd");
  EXPECT_TRUE(text.full());
}

TEST(BoundedTextTest, AssignFromItsOwnViewShiftsInPlace) {
  BoundedText<8> text("  salt");
  text.RemovePrefix(2);
  EXPECT_EQ(text.view(), "salt");
  text.Truncate(2);
  EXPECT_EQ(text.view(), "sa");
}

TEST(BoundedTextTest, EmptyViewWithoutDataAssignsAndAppendsNothing) {
  BoundedText<4> text("ab");
  text.Append(std::string_view());
  EXPECT_EQ(text.view(), "ab");
  text.Assign(std::string_view());
  EXPECT_TRUE(text.empty());
}

TEST(TextCaseTest, OnlyAsciiLettersChangeCase) {
  EXPECT_EQ(UpperChar('a'), 'A');
  EXPECT_EQ(UpperChar('z'), 'Z');
  EXPECT_EQ(UpperChar('{'), '{');
  EXPECT_EQ(UpperChar('\xe9'), '\xe9');
  EXPECT_EQ(LowerChar('A'), 'a');
  EXPECT_EQ(LowerChar('@'), '@');
  EXPECT_EQ(LowerChar('\xc9'), '\xc9');
}

TEST(TextCaseTest, CapitaliseAndUpperText) {
  struct Case {
    std::string_view in, capitalised, upper;
  } cases[] = {
      {"", "", ""},
      {"cHICKEN soup", "Chicken soup", "CHICKEN SOUP"},
      {"3 BEAN salad", "3 bean salad", "3 BEAN SALAD"},
      {" PIE", " pie", " PIE"},
      {"\xe9T\xc9", "\xe9t\xc9", "\xe9T\xc9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    BoundedText<20> text(c.in);
    EXPECT_EQ(UpperText(text).view(), c.upper);
    CapitaliseText(text);
    EXPECT_EQ(text.view(), c.capitalised);
  }
}

}  // namespace
}  // namespace rcpcnv
