/*
 * Pins down the text that FormatQuantity gives, from fixed examples to broad sweeps. Literal cases
 * cover the bounds and the column width, and two tables of hundredths, one below 1 and one from 1
 * on, give the fraction expected in between. The last sweep has no expected text: it takes the
 * shown text apart again and compares its value with the quantity. One test gets its quantities
 * from ParseQuantity, so it also depends on how the parser rounds.
 */
#include "quantity/quantity_formatter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>
#include <string_view>

#include "common/real40.h"
#include "common/real40_testing.h"
#include "quantity/quantity_parser.h"

namespace rcpcnv {
namespace {

Quantity Ratio(std::uint64_t num, std::uint64_t den) {
  return Quantity::FromRatio(num, den);
}

Quantity Whole(std::int64_t whole) { return Quantity::FromInt(whole); }

// `text` right-aligned in the quantity column.
std::string Column(const std::string& text) {
  // REQUIRES: at most seven characters; a longer text would wrap the unsigned subtraction and make
  // the string constructor throw.
  return std::string(kQuantityWidth - text.size(), ' ') + text;
}

struct FormatCase {
  std::string_view what;
  Quantity q;
  std::string_view expected;
};

TEST(FormatQuantityTest, WorkedExamples) {
  // Sixteenths appear only below 1, so 0.29 gives 5/16 but 1.29 gives 1 1/3. From 1000 on a
  // fraction no longer fits and is dropped, not rounded: 123456.78 stays 123456, while 499999.99
  // is close enough to the next whole number to carry.
  const FormatCase cases[] = {
      {"1", Whole(1), "      1"},
      {"0.5", Ratio(1, 2), "    1/2"},
      {"1.5", Ratio(3, 2), "  1 1/2"},
      {"1 / 3", Whole(1) / Whole(3), "    1/3"},
      {"2 / 3", Whole(2) / Whole(3), "    2/3"},
      {"0.25", Ratio(1, 4), "    1/4"},
      {"0.125", Ratio(1, 8), "    1/8"},
      {"0.0625", Ratio(1, 16), "   1/16"},
      {"2.75", Ratio(11, 4), "  2 3/4"},
      {"0.1", Ratio(1, 10), "    1/8"},
      {"0.2", Ratio(2, 10), "   3/16"},
      {"2.2", Ratio(22, 10), "  2 1/4"},
      {"0.29", Ratio(29, 100), "   5/16"},
      {"1.29", Ratio(129, 100), "  1 1/3"},
      {"0.375", Ratio(3, 8), "    3/8"},
      {"1.375", Ratio(11, 8), "  1 1/3"},
      {"1.4", Ratio(14, 10), "  1 3/8"},
      {"1.625", Ratio(13, 8), "  1 2/3"},
      {"0.96", Ratio(96, 100), "  15/16"},
      {"0.97", Ratio(97, 100), "      1"},
      {"1.03", Ratio(103, 100), "      1"},
      {"1.94", Ratio(194, 100), "      2"},
      {"0.999", Ratio(999, 1000), "      1"},
      {"12.5", Ratio(25, 2), " 12 1/2"},
      {"123.33", Ratio(12333, 100), "123 1/3"},
      {"999.5", Ratio(1999, 2), "999 1/2"},
      {"1000", Whole(1000), "   1000"},
      {"1000.5", Ratio(2001, 2), "   1000"},
      {"1000.97", Ratio(100097, 100), "   1001"},
      {"123456.78", Ratio(12345678, 100), " 123456"},
      {"499999.99", Ratio(49999999, 100), " 500000"},
      {"500000", Whole(500000), " 500000"},
      {"500000.01", Ratio(50000001, 100), " +++++ "},
      {"0.036", Ratio(36, 1000), "   1/16"},
      {"0.0359", Ratio(359, 10000), " +++++ "},
      {"0.03125", Ratio(1, 32), " +++++ "},
      {"0", Quantity(), " +++++ "},
      {"-2", Whole(-2), " +++++ "},
      // Further cases around the bounds and the width.
      {"-0.5", Whole(0) - Ratio(1, 2), " +++++ "},
      {"just above 500000", Whole(500000) + Ratio(1, 1 << 20), " +++++ "},
      {"2.875", Ratio(23, 8), "  2 7/8"},
      {"999.97", Ratio(99997, 100), "   1000"},
      {"999.93", Ratio(99993, 100), "999 7/8"},
      {"99.66", Ratio(9966, 100), " 99 2/3"},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FormatQuantity(c.q).view(), c.expected);
  }
}

// Quantities that lie exactly halfway between two hundredths are rounded
// as this type holds them: 0.285 and 1.275 are held just above the half.
TEST(FormatQuantityTest, HalfHundredthsRoundAsHeld) {
  // The first three texts sit where the rounding shows: 0.285 taken as 0.28 would give 1/4 instead
  // of 5/16, and 1.275 taken as 1.27 would give 1 1/4. For the other three both neighbouring
  // hundredths lie in one range.
  const struct {
    std::string_view text;
    std::string_view expected;
  } cases[] = {
      {"57/200", "   5/16"}, {"0.285", "   5/16"}, {"1-11/40", "  1 1/3"},
      {".125", "    1/8"},   {"2.875", "  2 7/8"}, {"1/8", "    1/8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts as true, so the assertion below also shows that the parser cleared it.
    bool error = true;
    Quantity q = ParseQuantity(c.text, &error);
    ASSERT_FALSE(error);
    EXPECT_EQ(FormatQuantity(q).view(), c.expected);
  }
}

struct FractionRange {
  int first;  // hundredths
  int last;
  std::string_view fraction;  // empty: none
};

// Below 1 the whole text is the fraction.
TEST(FormatQuantityTest, EveryHundredthBelowOne) {
  // The ranges do not simply pick the nearest fraction: 0.31 gives 1/3 although 5/16 is closer,
  // and 0.69 gives 2/3 although 11/16 is closer.
  const FractionRange kRanges[] = {
      {4, 9, "1/16"},    {10, 15, "1/8"},  {16, 21, "3/16"},  {22, 28, "1/4"},
      {29, 30, "5/16"},  {31, 36, "1/3"},  {37, 40, "3/8"},   {41, 46, "7/16"},
      {47, 53, "1/2"},   {54, 59, "9/16"}, {60, 63, "5/8"},   {64, 69, "2/3"},
      {70, 71, "11/16"}, {72, 78, "3/4"},  {79, 84, "13/16"}, {85, 90, "7/8"},
      {91, 96, "15/16"}, {97, 99, "1"},
  };
  // Each range must start right after the one before it, so a gap or an overlap in the table fails
  // here instead of leaving hundredths untested.
  int next = 4;
  for (const FractionRange& range : kRanges) {
    ASSERT_EQ(range.first, next);
    for (int h = range.first; h <= range.last; ++h) {
      SCOPED_TRACE(::testing::Message() << "0." << h);
      EXPECT_EQ(
          FormatQuantity(Ratio(static_cast<std::uint64_t>(h), 100)).view(),
          Column(std::string(range.fraction)));
    }
    next = range.last + 1;
  }
  EXPECT_EQ(next, 100);
}

// From 1 on the fraction follows the whole number; the last range carries.
const FractionRange kRangesFromOne[] = {
    {0, 6, ""},      {7, 18, "1/8"},  {19, 27, "1/4"}, {28, 39, "1/3"},
    {40, 43, "3/8"}, {44, 56, "1/2"}, {57, 60, "5/8"}, {61, 72, "2/3"},
    {73, 81, "3/4"}, {82, 93, "7/8"}, {94, 99, ""},
};
// Must equal the start of the last range above: that range and the first both have an empty
// fraction, which alone does not tell rounding up from rounding down.
constexpr int kFirstCarry = 94;

// The text expected for whole + h / 100 from the table above: mixed numbers
// only while they fit the column.
std::string ExpectedFromOne(std::int64_t whole, int h) {
  if (h >= kFirstCarry) return Column(std::to_string(whole + 1));
  for (const FractionRange& range : kRangesFromOne) {
    if (h < range.first || h > range.last) continue;
    std::string mixed = std::to_string(whole);
    if (!range.fraction.empty()) {
      mixed += " " + std::string(range.fraction);
    }
    // "999 1/2" fills the seven characters exactly; "1000 1/2" would need eight, so only the whole
    // number is left, and 4321.93 is expected as 4321.
    if (mixed.size() > kQuantityWidth) mixed = std::to_string(whole);
    return Column(mixed);
  }
  // Eight characters long, so it can never equal a formatted text and a gap in the table shows up
  // as a failure.
  return "no range";
}

TEST(FormatQuantityTest, EveryHundredthFromOne) {
  // 999 and 1000 lie on either side of the width limit; 499998 is low enough that its carry, to
  // 499999, stays in range.
  const std::int64_t kWholes[] = {1, 57, 999, 1000, 4321, 499998};
  for (std::int64_t whole : kWholes) {
    for (int h = 0; h <= 99; ++h) {
      SCOPED_TRACE(::testing::Message() << whole << " + " << h << "/100");
      auto hundredths = static_cast<std::uint64_t>(whole * 100 + h);
      EXPECT_EQ(FormatQuantity(Ratio(hundredths, 100)).view(),
                ExpectedFromOne(whole, h));
    }
  }
}

// The number spelt by `digits`; -1 unless it is one or more digits.
std::int64_t DigitsValue(std::string_view digits) {
  // The -1 needs no check of its own in CheckShape: it is below the least whole number and
  // numerator allowed there and is no valid denominator.
  if (digits.empty()) return -1;
  std::int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// What the callers' fixed column relies on, over a sweep of quantities: seven
// characters; in range a whole number, a fraction or both; the fraction in
// lowest terms with a numerator from 1 to D - 1, sixteenths only alone; and
// the shown value within the tolerance of the quantity's hundredths.
void CheckShape(Quantity q) {
  // Kept in a variable because the views below do not own their characters.
  const QuantityText formatted = FormatQuantity(q);
  std::string_view text = formatted.view();
  ASSERT_EQ(text.size(), kQuantityWidth);
  std::size_t start = text.find_first_not_of(' ');
  ASSERT_NE(start, std::string_view::npos);
  std::string_view shown = text.substr(start);
  std::int64_t whole = 0;
  std::int64_t numerator = 0;
  std::int64_t denominator = 1;
  std::size_t slash = shown.find('/');
  if (slash == std::string_view::npos) {
    // The out-of-range text " +++++ " fails here, as would a blank after the number, so right
    // alignment is checked too.
    whole = DigitsValue(shown);
    ASSERT_GE(whole, 1) << text;
  } else {
    std::size_t blank = shown.find(' ');
    std::size_t fraction_start = 0;
    if (blank != std::string_view::npos) {
      whole = DigitsValue(shown.substr(0, blank));
      ASSERT_GE(whole, 1) << text;
      ASSERT_LE(whole, 999) << text;
      fraction_start = blank + 1;
    }
    numerator =
        DigitsValue(shown.substr(fraction_start, slash - fraction_start));
    denominator = DigitsValue(shown.substr(slash + 1));
    // Without a blank before the fraction, whole is still 0, and only then may the denominator be
    // 16.
    ASSERT_TRUE(denominator == 2 || denominator == 3 || denominator == 4 ||
                denominator == 8 || (denominator == 16 && whole == 0))
        << text;
    ASSERT_GE(numerator, 1) << text;
    ASSERT_LE(numerator, denominator - 1) << text;
    ASSERT_EQ(std::gcd(numerator, denominator), 1) << text;
  }
  double value = ToDouble(q);
  double shown_value =
      static_cast<double>(whole) +
      static_cast<double>(numerator) / static_cast<double>(denominator);
  // Half the step between neighbouring fractions: 1/32 for sixteenths, 1/16 for eighths. From 1000
  // on the fraction may be dropped, which costs up to a whole. The added 0.005 covers the rounding
  // to hundredths.
  double allowed = value < 1 ? 1.0 / 32 : value < 1000 ? 1.0 / 16 : 1.0;
  ASSERT_LE(std::abs(shown_value - value), allowed + 0.005) << text;
}

TEST(FormatQuantityTest, ShapeOverASweep) {
  for (std::uint64_t k = 36; k <= 20000; ++k) {
    SCOPED_TRACE(::testing::Message() << k << "/1000");
    CheckShape(Ratio(k, 1000));
    // A failed ASSERT leaves only CheckShape, so the loop has to stop itself or it would report
    // the same fault thousands of times.
    if (HasFatalFailure()) return;
  }
  // Each step adds 10 43/97, so the fractional part runs through all the ninety-sevenths while the
  // whole part climbs towards 500000.
  for (std::uint64_t k = 1; k <= 500000 * std::uint64_t{97}; k += 1013) {
    Quantity q = Ratio(k, 97);
    // Skips only 1/97, about 0.0103, which is below the lower bound.
    if (q < Ratio(36, 1000)) continue;
    SCOPED_TRACE(::testing::Message() << k << "/97");
    CheckShape(q);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace rcpcnv
