#include "driver/amount_memo.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "quantity/quantity_formatter.h"
#include "quantity/quantity_parser.h"

namespace rcpcnv {
namespace {

// Every amount read twice, with others between, as a collection reads
// them: the memo answers as the parser and the formatter do.
TEST(AmountMemoTest, AnswersAsTheParserAndTheFormatter) {
  constexpr std::string_view kTexts[] = {
      "1 ",    "1/2 ",     "1-1/2 ", "2l",  "-", "0 ", "1/10 ",
      "1/32 ", "12345678", "1/5",    "1/3", "",  "1.",
  };
  // And more amounts than the memo has room for, so that they meet in its
  // slots.
  std::vector<std::string> texts(std::begin(kTexts), std::end(kTexts));
  for (int sixteenths = 1; sixteenths <= 3000; ++sixteenths) {
    texts.push_back(std::to_string(sixteenths) + "/16");
  }
  AmountMemo memo;
  for (int round = 0; round < 2; ++round) {
    for (const std::string& text : texts) {
      bool expected_error = false;
      const Quantity expected = ParseQuantity(text, &expected_error);
      bool error = true;
      const Quantity read = memo.Read(text, &error);
      EXPECT_EQ(error, expected_error) << "[" << text << "]";
      EXPECT_EQ(read.Key(), expected.Key()) << "[" << text << "]";
      EXPECT_EQ(memo.Show(read).column.view(), FormatQuantity(read).view())
          << "[" << text << "]";
    }
  }
}

struct ShownCase {
  std::string_view text;
  bool in_range;
  bool far;
};

TEST(AmountMemoTest, TellsAnAmountShownMoreThanFivePercentAway) {
  constexpr ShownCase kCases[] = {
      {"1", true, false},          // 1
      {"1-3/8", true, false},      // 1 1/3, 3.0% less
      {"1/5", true, true},         // 3/16, 6.25% less
      {"2/5", true, true},         // 3/8, 6.25% less
      {"1/10", true, true},        // 1/8, 25% more
      {"1000.5", true, false},     // 1000
      {"1/32", false, false},      // +++++
      {"999/.001", false, false},  // 999000: +++++
  };
  AmountMemo memo;
  for (const ShownCase& c : kCases) {
    bool error = false;
    const AmountMemo::Shown& shown = memo.Show(memo.Read(c.text, &error));
    EXPECT_FALSE(error) << c.text;
    EXPECT_EQ(shown.in_range, c.in_range) << c.text;
    EXPECT_EQ(shown.far, c.far) << c.text;
  }
}

}  // namespace
}  // namespace rcpcnv
