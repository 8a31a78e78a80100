#include "quantity/quantity_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/real40_testing.h"
#include "quantity/quantity_formatter.h"
#include "quantity/quantity_parser.h"

namespace rcpcnv {
namespace {

// Many more texts than the cache has slots, so that slots are shared and
// overwritten: a cached answer must always be the one for the text asked.
std::vector<std::string> QuantityTexts() {
  std::vector<std::string> texts = {"",     " ",    "2l",     "1/0 ",     "-",
                                    "1.5.", "1/2 ", "1-1/2 ", "123456789"};
  for (int n = 0; n < 1200; ++n) {
    texts.push_back(std::to_string(n) + " ");
    texts.push_back(std::to_string(n % 9) + "/" + std::to_string(n % 17));
    texts.push_back(std::to_string(n / 8) + "-" + std::to_string(n % 8) + "/8");
    texts.push_back("." + std::to_string(n) + "x");
  }
  return texts;
}

TEST(QuantityCacheTest, ParseAnswersAsParseQuantityDoes) {
  QuantityParseCache cache;
  const std::vector<std::string> texts = QuantityTexts();
  // Twice through, the second time mostly from the table.
  for (int pass = 0; pass < 2; ++pass) {
    for (const std::string& text : texts) {
      if (text.size() > QuantityParseCache::kLongestText) continue;
      SCOPED_TRACE("text \"" + text + "\", pass " + std::to_string(pass));
      bool expected_error = false;
      Quantity expected = ParseQuantity(text, &expected_error);
      bool error = !expected_error;
      EXPECT_TRUE(cache.Parse(QuantityParseCache::Text(text), &error) ==
                  expected);
      EXPECT_EQ(error, expected_error);
    }
  }
}

// Each text of up to eight characters in a text that held eight others
// before: the characters left past its end take no part, whether the answer
// is parsed or remembered.
TEST(QuantityCacheTest, CharactersLeftPastTheTextTakeNoPart) {
  QuantityParseCache cache;
  const std::vector<std::string> texts = QuantityTexts();
  for (int pass = 0; pass < 4; ++pass) {
    for (const std::string& text : texts) {
      if (text.size() > QuantityParseCache::kLongestText) continue;
      SCOPED_TRACE("text \"" + text + "\", pass " + std::to_string(pass));
      QuantityParseCache::Text held(pass % 2 == 0 ? "77777777" : "1-1/2 12");
      held.Assign(text);
      bool expected_error = false;
      Quantity expected = ParseQuantity(text, &expected_error);
      bool error = !expected_error;
      EXPECT_TRUE(cache.Parse(held, &error) == expected);
      EXPECT_EQ(error, expected_error);
    }
  }
}

TEST(QuantityCacheTest, EmptyTextIsRejected) {
  QuantityParseCache cache;
  bool error = false;
  EXPECT_TRUE(cache.Parse(QuantityParseCache::Text(), &error).IsZero());
  EXPECT_TRUE(error);
}

TEST(QuantityCacheTest, FormatAnswersAsFormatQuantityDoes) {
  QuantityFormatCache cache;
  std::vector<Quantity> quantities = {Quantity(), Quantity::FromInt(500001)};
  for (std::uint64_t n = 1; n < 3000; ++n) {
    quantities.push_back(Quantity::FromRatio(n, 48));
    quantities.push_back(Quantity::FromRatio(n, 100));
  }
  for (int pass = 0; pass < 2; ++pass) {
    for (Quantity q : quantities) {
      SCOPED_TRACE(testing::Message() << "quantity " << ToDouble(q));
      EXPECT_EQ(cache.Format(q).view(), FormatQuantity(q).view());
    }
  }
}

}  // namespace
}  // namespace rcpcnv
