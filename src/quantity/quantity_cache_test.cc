#include "quantity/quantity_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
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

// What a text held before it was given its own: nothing, or eight other
// characters that stay past its end.
constexpr std::string_view kEarlierTexts[] = {"", "77777777", "1-1/2 12"};

// Every text twice through a new cache, the second time mostly answered from
// the table, in a text that held each of the earlier ones: a cached answer
// must always be the one for the text asked, the characters left past its
// end taking no part, whether the answer is parsed or remembered.
TEST(QuantityCacheTest, ParseAnswersAsParseQuantityDoes) {
  const std::vector<std::string> texts = QuantityTexts();
  for (std::string_view earlier : kEarlierTexts) {
    QuantityParseCache cache;
    for (int pass = 0; pass < 2; ++pass) {
      for (const std::string& text : texts) {
        if (text.size() > QuantityParseCache::kLongestText) continue;
        SCOPED_TRACE(testing::Message() << "text \"" << text << "\" after \""
                                        << earlier << "\", pass " << pass);
        QuantityParseCache::Text held(earlier);
        held.Assign(text);
        bool expected_error = false;
        Quantity expected = ParseQuantity(text, &expected_error);
        bool error = !expected_error;
        EXPECT_TRUE(cache.Parse(held, &error) == expected);
        EXPECT_EQ(error, expected_error);
      }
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
