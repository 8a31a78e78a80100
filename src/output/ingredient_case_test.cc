#include "output/ingredient_case.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "common/text_case.h"
#include "recipe/recipe_store.h"

namespace rcpcnv {
namespace {

using CapitaliseFunction = std::size_t (*)(IngredientText&);

struct Implementation {
  const char* name;
  CapitaliseFunction capitalise;
};

const Implementation kImplementations[] = {
    {"CapitaliseFindingDash", CapitaliseFindingDash},
    {"CapitaliseFindingDashByBytes", CapitaliseFindingDashByBytes},
#if RCPCNV_SSE2
    {"CapitaliseFindingDashBySse2", CapitaliseFindingDashBySse2},
#endif
};

// Texts of every size from 0 to 28, of capitals, small letters, the bytes
// next to the letters, bytes above 127 and NUL, with " -" or a lone dash
// at every position, after an earlier text that left capitals and " -"
// past the end. Every implementation must give CapitaliseText's text and
// the first " -" that a search finds.
TEST(IngredientCaseTest, CapitalisesAndFindsTheFirstBlankDash) {
  const std::string letters =
      std::string("AbC@[`{zZ\xc1\xe1\x80\xff") + '\0' + "Q, ;q.-wXYZabcdefg";
  const std::string left_over(IngredientText::kCapacity, 'A');
  const std::string left_over_dash = " - - - - - - - - - - - - - -";
  for (const Implementation& implementation : kImplementations) {
    for (std::size_t size = 0; size <= IngredientText::kCapacity; ++size) {
      for (std::size_t mark = 0; mark <= size; ++mark) {
        for (std::string_view insert : {" -", "-", "  -", "- "}) {
          for (const std::string* earlier : {&left_over, &left_over_dash}) {
            std::string text = letters.substr(0, size);
            text.replace(mark, insert.size(), insert);
            text.resize(size);
            SCOPED_TRACE(testing::Message()
                         << implementation.name << " [" << text << "] "
                         << earlier->front());
            IngredientText expected(text);
            CapitaliseText(expected);

            IngredientText entry(*earlier);
            entry.Assign(text);
            EXPECT_EQ(implementation.capitalise(entry), text.find(" -"));
            EXPECT_EQ(entry.view(), expected.view());
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace rcpcnv
