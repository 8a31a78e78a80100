#include "output/ingredient_case.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "common/kernel_versions_testing.h"
#include "common/text_case.h"
#include "recipe/recipe_store.h"

namespace rcpcnv {
namespace {

const auto kVersions = KernelVersions(
    "CapitaliseFindingDash", CapitaliseFindingDash,
    CapitaliseFindingDashByBytes,
    RCPCNV_VECTOR_OR_PORTABLE(CapitaliseFindingDashBySse2, nullptr));

// Texts of every size from 0 to 28, of capitals, small letters, the bytes
// next to the letters, bytes above 127 and NUL, with " -" or a lone dash
// at every position, after an earlier text that left capitals and " -"
// past the end. Every version must give CapitaliseText's text and
// the first " -" that a search finds.
TEST(IngredientCaseTest, CapitalisesAndFindsTheFirstBlankDash) {
  const std::string letters =
      std::string("AbC@[`{zZ\xc1\xe1\x80\xff") + '\0' + "Q, ;q.-wXYZABCDEFG";
  const std::string left_over(IngredientText::kCapacity, 'A');
  const std::string left_over_dash = " - - - - - - - - - - - - - -";
  for (const auto& version : kVersions) {
    for (std::size_t size = 0; size <= IngredientText::kCapacity; ++size) {
      for (std::size_t mark = 0; mark <= size; ++mark) {
        for (std::string_view insert : {" -", "-", "  -", "- "}) {
          for (const std::string* earlier : {&left_over, &left_over_dash}) {
            std::string text = letters.substr(0, size);
            text.replace(mark, insert.size(), insert);
            text.resize(size);
            SCOPED_TRACE(testing::Message() << version.name << " [" << text
                                            << "] " << earlier->front());
            IngredientText expected(text);
            CapitaliseText(expected);

            IngredientText entry(*earlier);
            entry.Assign(text);
            EXPECT_EQ(version.run(entry), text.find(" -"));
            EXPECT_EQ(entry.view(), expected.view());
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace rcpcnv
