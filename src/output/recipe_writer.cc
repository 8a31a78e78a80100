#include "output/recipe_writer.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "common/text_case.h"
#include "output/direction_reflow.h"
#include "output/ingredient_normaliser.h"

namespace rcpcnv {
namespace {

// The block's header line, the blank line after it and the label of the
// title line, written as one text: that took a whole conversion from 14.34
// to 14.28 instructions per input byte (callgrind, 10 MB synthetic collection).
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
// of the room left instead of seven: that took a whole conversion from 9.87
// to 9.82 instructions per input byte (callgrind, 100 MB synthetic
// collection).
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

// The count's four digits are made whatever it is, side by side in one
// word, and the line takes them from the first that is no leading zero.
// That, with a count out of range replaced by arithmetic, took the
// mispredicted branches of the servings line from 0.49 to 0.30 per record
// (cachegrind's model, 10 MB synthetic collection).
void WriteServings(RecipeStore& store, BufferedWriter& output) {
  const bool in_range = store.servings - 1u < kMaxServings;
  store.servings = static_cast<std::uint16_t>(in_range * store.servings +
                                              !in_range * kDefaultServings);
  constexpr std::size_t kDigits = 4;
  static_assert(kMaxServings < 10'000);
  const std::uint32_t n = store.servings;
  const std::size_t leading_zeros =
      kDigits - 1 - (n >= 10) - (n >= 100) - (n >= 1000);
  // Digit i goes to the byte of the word that is stored at chars[i]; the
  // word is then moved by the leading zeros towards chars[0].
  constexpr bool kLittle = std::endian::native == std::endian::little;
  const std::uint32_t values[kDigits] = {n / 1000, n / 100 % 10, n / 10 % 10,
                                         n % 10};
  std::uint32_t digits = 0;
  for (std::size_t i = 0; i < kDigits; ++i) {
    digits |= ('0' + values[i]) << (8 * (kLittle ? i : kDigits - 1 - i));
  }
  const auto moved = static_cast<unsigned>(8 * leading_zeros);
  digits = kLittle ? digits >> moved : digits << moved;
  char chars[kDigits];
  std::memcpy(chars, &digits, sizeof chars);
  output.AppendLineOf<kServingsLabel.size() + kDigits>(
      kServingsLabel,
      PaddedText<kDigits>{std::string_view(chars, kDigits - leading_zeros)});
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
