#include "output/recipe_writer.h"

#include <array>
#include <cassert>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <system_error>

#include "output/direction_reflow.h"

namespace rcpcnv {
namespace {

// The block's header line, the blank line after it and the label of the
// title line, written as one text.
constexpr std::string_view kBlockOpening =
    "----- Recipe in Dish-Keeper v6.2 Importable Format\r\n"
    "\r\n"
    "     Title: ";
constexpr char kCategoriesLabel[] = "Categories: ";
constexpr std::string_view kServingsLabel = "  Servings: ";
constexpr std::string_view kNoIngredientsLine = "      1 x  (No Ingredients)";
constexpr std::string_view kBlockEnd = "-----";

// Both separating spaces are written even around empty slots. Where the
// longest line fits, it is put together in the buffer itself, for one check
// of the room left instead of seven.
void WriteCategories(const RecipeStore& store, BufferedWriter& output) {
  static_assert(kCategorySlots == 3);
  output.AppendLineOf(kCategoriesLabel, store.categories[0], ' ',
                      store.categories[1], ' ', store.categories[2]);
}

// REQUIRES: the servings have at most four digits, as normalising leaves
// them.
void WriteServings(const RecipeStore& store, BufferedWriter& output) {
  assert(store.servings <= 9999);
  std::array<char, 4> digits;
  [[maybe_unused]] const auto [end, error] = std::to_chars(
      digits.data(), digits.data() + digits.size(), store.servings);
  assert(error == std::errc());
  output.Append(kServingsLabel);
  output.AppendLine(std::string_view(
      digits.data(), static_cast<std::size_t>(end - digits.data())));
}

}  // namespace

// The warning's second line is the ingredient line as the output gets it.
template <typename Store, typename EachEntry>
void RecipeWriter::WriteIngredients(Store& store, EachEntry each_entry) {
  if (store.ingredient_count == 0) {
    output_.AppendLine(kNoIngredientsLine);
    return;
  }
  const auto count = static_cast<std::size_t>(store.ingredient_count);
  for (auto& entry : std::span(store.ingredients).first(count)) {
    each_entry(entry);
    const QuantityText column = quantities_.Format(entry.quantity);
    if (entry.invalid_unit) {
      AppendInvalidUnitLine(*entry.invalid_unit, progress_);
      AppendIngredientLine(column, entry.unit_code, entry.text, progress_);
    }
    AppendIngredientLine(column, entry.unit_code, entry.text, output_);
  }
}

template <typename Store, typename EachEntry>
void RecipeWriter::WriteBlock(Store& store, EachEntry each_entry) {
  output_.Append(kBlockOpening);
  output_.AppendLine(store.title);
  WriteCategories(store, output_);
  WriteServings(store, output_);
  output_.EndLine();
  WriteIngredients(store, each_entry);
  output_.EndLine();
  ReflowDirections(store, reflow_work_, output_);
  output_.AppendLine(kBlockEnd);
}

void RecipeWriter::WriteRecipe(const RecipeStore& store) {
  WriteBlock(store, [](const IngredientEntry&) {});
}

void RecipeWriter::NormaliseAndWriteRecipe(const RecipeNormaliser& normaliser,
                                           RecipeStore& store) {
  normaliser.NormaliseHeading(store);
  WriteBlock(store,
             [&](IngredientEntry& entry) { normaliser.NormaliseEntry(entry); });
}

// The line is put together in the buffer (see AppendLineOf).
void AppendIngredientLine(const QuantityText& quantity_column,
                          const UnitCode& unit_code, const IngredientText& text,
                          BufferedWriter& out) {
  assert(unit_code.full());
  out.AppendLineOf(quantity_column, ' ', unit_code, ' ', text);
}

void AppendInvalidUnitLine(const UnitCode& refused_code,
                           BufferedWriter& progress) {
  constexpr char kBefore[] = " Invalid unit (";
  constexpr char kAfter[] = ") changed to \"ea\".";
  progress.AppendLineOf(kBefore, refused_code, kAfter);
}

}  // namespace rcpcnv
