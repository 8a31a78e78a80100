#include "output/recipe_normaliser.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "common/text_case.h"
#include "output/ingredient_case.h"

namespace rcpcnv {
namespace {

constexpr std::string_view kEachCode = "ea";
// The cloves rule may change the code "cl", and the carrots rule a code
// that reads "ca", the start of a unit word "carrots".
constexpr std::string_view kCloveCode = "cl";
constexpr std::string_view kCarrotCode = "ca";
constexpr std::string_view kCarrotStart = "CARR";

// The servings the import format takes.
constexpr std::uint16_t kMaxServings = 9999;

// "Onions -chopped" becomes "Onions;chopped", given the position of the
// first " -". Only that one is mended; later ones stay as they are.
void MendDash(IngredientText& text, std::size_t dash) {
  if (dash == std::string_view::npos) return;
  IngredientText mended(text.view().substr(0, dash));
  mended.Append(';');
  mended.Append(text.view().substr(dash + 2));
  text = mended;
}

// "cl" is centilitres to the import format, but in recipes it is mostly
// cloves of garlic.
void MoveCloves(IngredientEntry& entry) {
  if (entry.unit_code != kCloveCode) return;
  std::string_view text = entry.text.view();
  if (text.find("garlic") != std::string_view::npos ||
      text.find("Garlic") != std::string_view::npos) {
    entry.text.Prepend("cl ");
    entry.unit_code.Assign(kEachCode);
  } else if (UpperTextEquals(entry.unit_word, "CLOVES")) {
    entry.unit_code.Assign(kEachCode);
    entry.text.Prepend("Cloves ");
  }
}

// "ca" would be remapped to cans, but a unit word starting "carr" is the
// ingredient itself.
void MoveCarrots(IngredientEntry& entry) {
  if (entry.unit_word.size() <= 3 || UpperChar(entry.unit_word[0]) != 'C') {
    return;
  }
  BoundedText<kCarrotStart.size()> start(entry.unit_word.view());
  if (UpperText(start) != kCarrotStart) return;
  entry.unit_code.Assign(kEachCode);
  entry.text.Prepend(entry.unit_word.view());
  CapitaliseText(entry.text);
}

// Long unit words, "eg" (eggs) and bay leaves are plainly part of the
// ingredient, so moving them into the text needs no warning.
bool WarnsOfInvalidUnit(const IngredientEntry& entry) {
  return entry.unit_word.size() <= 4 && entry.unit_code != "eg" &&
         !UpperTextEquals(entry.unit_word, "BAY ");
}

// True when CapitaliseText would leave `text` as it is.
[[maybe_unused]] bool IsCapitalised(const IngredientText& text) {
  IngredientText capitalised = text;
  CapitaliseText(capitalised);
  return capitalised.view() == text.view();
}

// Puts `word` in front of `text` and capitalises the whole, as
// CapitaliseText would. REQUIRES: `text` is capitalised already, so that
// only the word and the character after it can change, and only they are
// capitalised.
//
// The word and the text are put side by side in a buffer that holds both
// whole, each copied with its capacity, and the first 28 characters then
// copied back whole, all copies of sizes known when compiling.
void PutWordInFront(const UnitWord& word, IngredientText& text) {
  assert(IsCapitalised(text));
  char chars[UnitWord::kCapacity + IngredientText::kCapacity];
  CopyInPieces<UnitWord::kCapacity>(chars, word.data());
  CopyInPieces<IngredientText::kCapacity>(chars + word.size(), text.data());
  const std::size_t size = word.size() + text.size();
  chars[0] = UpperChar(chars[0]);
  // The word and the character after it end at or before position 16, and
  // the characters after them are lower-case already, so the sixteen from
  // position 1 on are lowered whole, whatever the word's size (those past the
  // end of the text are no part of it, and neither is the first character of
  // an empty text), with no loop over a size.
  constexpr std::size_t kLowered = 16;
  static_assert(UnitWord::kCapacity + 1 <= kLowered &&
                1 + kLowered <= IngredientText::kCapacity);
  LowerChars<kLowered>(chars + 1);
  text.AssignFromPadded(std::string_view(chars, size));
}

void PlaceUnknownUnit(IngredientEntry& entry, const UnitCodeTable& codes) {
  if (IsKnownUnit(codes, entry.unit_code.view())) return;
  if (const UnitRemap* remap = FindUnitRemap(codes, entry.unit_code.view())) {
    entry.unit_code.Assign(remap->new_code);
    entry.text.Prepend(remap->prefix);
    return;
  }
  PutWordInFront(entry.unit_word, entry.text);
  if (WarnsOfInvalidUnit(entry)) entry.invalid_unit = entry.unit_code;
  entry.unit_code.Assign(kEachCode);
}

// A zero quantity means "no amount", which the import format writes as one.
void GiveZeroTheAmountOne(IngredientEntry& entry) {
  if (entry.quantity.IsZero()) entry.quantity = Quantity::FromInt(1);
}

// Every rule after the first, given the position of the first " -" in the
// capitalised text.
void ApplyRulesAfterCase(IngredientEntry& entry, const UnitCodeTable& codes,
                         std::size_t dash) {
  MendDash(entry.text, dash);
  FixTablespoonAndCase(entry.unit_code);
  MoveCloves(entry);
  MoveCarrots(entry);
  PlaceUnknownUnit(entry, codes);
  GiveZeroTheAmountOne(entry);
}

// Where a unit code ends up when no rule but the tablespoon and case rule
// and the remap table can change it: each accepted code as itself, then
// the rows of kUnitRemapTable.
constexpr auto kSettledUnits = [] {
  std::array<UnitRemap, kUnitCodes.size() + kUnitRemapTable.size()> rows{};
  for (std::size_t i = 0; i < kUnitCodes.size(); ++i) {
    rows[i] = {kUnitCodes[i], kUnitCodes[i], ""};
  }
  for (std::size_t i = 0; i < kUnitRemapTable.size(); ++i) {
    rows[kUnitCodes.size() + i] = kUnitRemapTable[i];
  }
  return rows;
}();
static_assert(kSettledUnits.size() <= std::size_t{255});

// The row of kSettledUnits that names `code`, or nullptr for none.
const UnitRemap* SettledRow(std::string_view code) {
  for (const UnitRemap& row : kSettledUnits) {
    if (row.code == code) return &row;
  }
  return nullptr;
}

// Fills the entry of every pair that reads `code` in some letter case.
// These are all the pairs that the tablespoon and case rule turns into an
// accepted or remapped code: the rule either lower-cases a pair or makes
// "T " of a tablespoon spelling, which reads "tb" in some case.
void SettleCaseVariants(std::string_view code,
                        std::array<std::uint8_t, 256 * 256>& settled) {
  for (char first : {LowerChar(code[0]), UpperChar(code[0])}) {
    for (char second : {LowerChar(code[1]), UpperChar(code[1])}) {
      UnitCode variant;
      variant.Append(first);
      variant.Append(second);
      const std::size_t pair = UnitCodePair(variant.view());
      FixTablespoonAndCase(variant);
      if (variant == kCloveCode || variant == kCarrotCode) continue;
      if (const UnitRemap* row = SettledRow(variant.view())) {
        settled[pair] =
            static_cast<std::uint8_t>(row - kSettledUnits.data() + 1);
      }
    }
  }
}

void TidyCategory(CategoryName& slot) {
  CapitaliseText(slot);
  while (!slot.empty() && slot[slot.size() - 1] == ' ') {
    slot.Truncate(slot.size() - 1);
  }
}

}  // namespace

RecipeNormaliser::RecipeNormaliser(const UnitCodeTable& codes) : codes_(codes) {
  settled_.fill(0);
  for (const UnitRemap& row : kSettledUnits) {
    SettleCaseVariants(row.code, settled_);
  }
}

void RecipeNormaliser::NormaliseHeading(RecipeStore& store) const {
  for (CategoryName& slot : store.categories) TidyCategory(slot);
  if (store.servings < 1 || store.servings > kMaxServings) {
    store.servings = kDefaultServings;
  }
}

void RecipeNormaliser::NormaliseEntry(IngredientEntry& entry) const {
  entry.invalid_unit.reset();
  // Most entries have a text without " -" and a unit code that only the
  // tablespoon and case rule and the remap table change; for them one
  // look-up by the code's two characters stands for the rules after the
  // first.
  const UnitRemap* settled = SettledUnit(entry.unit_code);
  const std::size_t dash = CapitaliseFindingDash(entry.text);
  if (settled != nullptr && dash == std::string_view::npos) {
    entry.unit_code.AssignFromPadded(settled->new_code);
    if (!settled->prefix.empty()) entry.text.Prepend(settled->prefix);
    GiveZeroTheAmountOne(entry);
  } else {
    ApplyRulesAfterCase(entry, codes_, dash);
  }
}

void RecipeNormaliser::NormaliseRecipe(RecipeStore& store) const {
  NormaliseHeading(store);
  const auto count = static_cast<std::size_t>(store.ingredient_count);
  for (IngredientEntry& entry : std::span(store.ingredients).first(count)) {
    NormaliseEntry(entry);
  }
}

void NormaliseIngredient(IngredientEntry& entry, const UnitCodeTable& codes) {
  entry.invalid_unit.reset();
  const std::size_t dash = CapitaliseFindingDash(entry.text);
  ApplyRulesAfterCase(entry, codes, dash);
}

const UnitRemap* RecipeNormaliser::SettledUnit(const UnitCode& code) const {
  if (!code.full()) return nullptr;
  const std::uint8_t row = settled_[UnitCodePair(code.view())];
  if (row == 0) return nullptr;
  return &kSettledUnits[row - 1u];
}

}  // namespace rcpcnv
