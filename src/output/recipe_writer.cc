#include "output/recipe_writer.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "common/text_case.h"
#include "output/direction_reflow.h"
#include "output/ingredient_normaliser.h"

namespace rcpcnv {
namespace {

// The block's header line, the blank line after it and the label of the
// title line, written as one text.
constexpr std::string_view kBlockOpening =
    "----- Recipe in Dish-Keeper v6.2 Importable Format\r\n"
    "\r\n"
    "     Title: ";
constexpr std::string_view kCategoriesLabel = "Categories: ";
constexpr std::string_view kServingsLabel = "  Servings: ";
constexpr std::string_view kNoIngredientsLine = "      1 x  (No Ingredients)";
constexpr std::string_view kBlockEnd = "-----";
// The import format takes 1 to 9999 servings; anything else becomes the
// default.
constexpr std::uint16_t kMaxServings = 9999;

void TidyCategory(CategoryName& slot) {
  CapitaliseText(slot);
  while (!slot.empty() && slot[slot.size() - 1] == ' ') {
    slot.Truncate(slot.size() - 1);
  }
}

// Both separating spaces are written even around empty slots. Where the
// longest line fits, it is put together in the buffer itself, for one check
// of the room left instead of seven.
void WriteCategories(RecipeStore& store, BufferedWriter& output) {
  for (CategoryName& slot : store.categories) TidyCategory(slot);
  constexpr std::size_t kLongestLine =
      kCategoriesLabel.size() + kCategorySlots * (1 + CategoryName::kCapacity) -
      1;
  static_assert(kCategorySlots == 3);
  output.AppendLineOf<kLongestLine>(kCategoriesLabel, store.categories[0], ' ',
                                    store.categories[1], ' ',
                                    store.categories[2]);
}

// The count's four digits are made whatever it is, and the line takes them
// from the first that is no leading zero; a count out of range is replaced
// by arithmetic, without a loop over the digits.
void WriteServings(RecipeStore& store, BufferedWriter& output) {
  const bool in_range = store.servings - 1u < kMaxServings;
  store.servings = static_cast<std::uint16_t>(in_range * store.servings +
                                              !in_range * kDefaultServings);
  constexpr std::size_t kDigits = 4;
  static_assert(kMaxServings < 10'000);
  const unsigned n = store.servings;
  const std::size_t leading_zeros =
      kDigits - 1 - (n >= 10) - (n >= 100) - (n >= 1000);
  // The digits are followed by as many bytes again, so that the digits kept
  // are readable as a padded text of kDigits characters.
  const char chars[2 * kDigits] = {
      static_cast<char>('0' + n / 1000), static_cast<char>('0' + n / 100 % 10),
      static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
  output.AppendLineOf<kServingsLabel.size() + kDigits>(
      kServingsLabel, PaddedText<kDigits>{std::string_view(
                          chars + leading_zeros, kDigits - leading_zeros)});
}

}  // namespace

// The warning's second line is the ingredient line as the output gets it.
void RecipeWriter::WriteIngredients(RecipeStore& store) {
  if (store.ingredient_count == 0) {
    output_.AppendLine(kNoIngredientsLine);
    return;
  }
  auto count = static_cast<std::size_t>(store.ingredient_count);
  for (IngredientEntry& entry : std::span(store.ingredients).first(count)) {
    const std::optional<UnitCode> refused = NormaliseIngredient(entry, codes_);
    const QuantityText column = quantities_.Format(entry.quantity);
    if (refused) {
      AppendInvalidUnitLine(refused->view(), progress_);
      AppendIngredientLine(column, entry.unit_code, entry.text, progress_);
    }
    AppendIngredientLine(column, entry.unit_code, entry.text, output_);
  }
}

void RecipeWriter::WriteRecipe(RecipeStore& store) {
  output_.Append(kBlockOpening);
  output_.AppendLine(store.title);
  WriteCategories(store, output_);
  WriteServings(store, output_);
  output_.EndLine();
  WriteIngredients(store);
  output_.EndLine();
  ReflowDirections(store, reflow_text_, output_);
  output_.AppendLine(kBlockEnd);
}

}  // namespace rcpcnv
