#include "output/recipe_writer.h"

#include <array>
#include <charconv>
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

void WriteServings(RecipeStore& store, BufferedWriter& output) {
  if (store.servings < 1 || store.servings > kMaxServings) {
    store.servings = kDefaultServings;
  }
  std::array<char, 4> digits;
  static_assert(kMaxServings < 10'000);
  const char* const end =
      std::to_chars(digits.data(), digits.data() + digits.size(),
                    store.servings)
          .ptr;
  output.Append(kServingsLabel);
  output.AppendLine(std::string_view(digits.data(), end));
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
