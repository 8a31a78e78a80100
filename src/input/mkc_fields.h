// The field numbers of an MKC record and what they hold, as field mapping
// gives them their meaning.

#ifndef RCPCNV_INPUT_MKC_FIELDS_H_
#define RCPCNV_INPUT_MKC_FIELDS_H_

#include <array>
#include <string_view>

#include "input/record_fields.h"
#include "recipe/recipe_store.h"

namespace rcpcnv {

inline constexpr int kTitleField = 1;
inline constexpr std::array<int, kCategorySlots> kCategoryFields = {3, 4, 5};
inline constexpr int kFirstOpeningDirectionField = 13;
inline constexpr int kLastOpeningDirectionField = 14;
inline constexpr int kServingsField = 15;
inline constexpr int kFirstIngredientField = 16;
inline constexpr int kLastIngredientField = 31;
inline constexpr int kFirstFurtherDirectionField = 32;
inline constexpr int kLastFurtherDirectionField = kFieldCount;

// The word the export puts into a category field left unset.
inline constexpr std::string_view kNoCategory = "BLANK";

}  // namespace rcpcnv

#endif  // RCPCNV_INPUT_MKC_FIELDS_H_
