#include "input/category_word.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "input/record_fields.h"

namespace rcpcnv {
namespace {

using WordSize = std::size_t (*)(std::string_view);

struct WordSizeWay {
  const char* name;
  WordSize size;
};

const WordSizeWay kWays[] = {
    {"CategoryWordSize", CategoryWordSize},
    {"CategoryWordSizeByBytes", CategoryWordSizeByBytes},
#if RCPCNV_SSE2
    {"CategoryWordSizeBySse2", CategoryWordSizeBySse2},
#endif
};

struct WordSizeCase {
  std::string_view field;
  std::size_t size;
};

const WordSizeCase kCases[] = {
    {"", 0},
    {"Soups", 5},
    {"Main Dishes", 4},
    {" Soups", 0},
    {"Soups ", 5},
    {"Confectione", 11},
    {"Confectioneries", 11},
    // The blank beyond the eleventh character takes no part.
    {"Quickbreads Muffins", 11},
    {"Quickbread Muffins", 10},
    {"abcdefghijklmno p", 11},
};

// The bytes after the field are blanks, which would end the word early if
// they were looked at, or letters.
TEST(CategoryWordTest, SizeIsTheFirstWordOfTheKeptCharacters) {
  for (const WordSizeWay& way : kWays) {
    for (const WordSizeCase& c : kCases) {
      for (char padding : {' ', 'x'}) {
        SCOPED_TRACE(std::string(way.name) + " of \"" + std::string(c.field) +
                     "\" padded with '" + padding + "'");
        std::array<char, FieldText::kCapacity> bytes;
        bytes.fill(padding);
        std::copy(c.field.begin(), c.field.end(), bytes.begin());
        EXPECT_EQ(way.size(std::string_view(bytes.data(), c.field.size())),
                  c.size);
      }
    }
  }
}

}  // namespace
}  // namespace rcpcnv
