#include "output/ingredient_normaliser.h"

#include <cassert>
#include <cstddef>
#include <cstring>

#include "common/text_case.h"
#include "output/ingredient_case.h"

namespace rcpcnv {
namespace {

constexpr std::string_view kEachCode = "ea";
constexpr std::string_view kCloveCode = "cl";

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
  BoundedText<4> start(entry.unit_word.view());
  if (UpperText(start) != "CARR") return;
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
  // position 1 on are lower-cased whole, eight at a time, whatever the
  // word's size (those past the end of the text are no part of it, and
  // neither is the first character of an empty text). Two groups instead
  // of a loop one character at a time.
  constexpr std::size_t kLowered = 2 * sizeof(EightChars);
  static_assert(UnitWord::kCapacity + 1 <= kLowered &&
                1 + kLowered <= IngredientText::kCapacity);
  for (std::size_t i = 1; i < 1 + kLowered; i += sizeof(EightChars)) {
    EightChars group;
    std::memcpy(&group, chars + i, sizeof group);
    group = LowerEightChars(group);
    std::memcpy(chars + i, &group, sizeof group);
  }
  text.AssignFromPadded(std::string_view(chars, size));
}

std::optional<UnitCode> PlaceUnknownUnit(IngredientEntry& entry,
                                         const UnitCodeTable& codes) {
  if (IsKnownUnit(codes, entry.unit_code.view())) return std::nullopt;
  if (const UnitRemap* remap = FindUnitRemap(codes, entry.unit_code.view())) {
    entry.unit_code.Assign(remap->new_code);
    entry.text.Prepend(remap->prefix);
    return std::nullopt;
  }
  PutWordInFront(entry.unit_word, entry.text);
  std::optional<UnitCode> refused;
  if (WarnsOfInvalidUnit(entry)) refused = entry.unit_code;
  entry.unit_code.Assign(kEachCode);
  return refused;
}

// A zero quantity means "no amount", which the import format writes as one.
void GiveZeroTheAmountOne(IngredientEntry& entry) {
  if (entry.quantity.IsZero()) entry.quantity = Quantity::FromInt(1);
}

// Every rule after the first, given the position of the first " -" in the
// capitalised text.
std::optional<UnitCode> ApplyRulesAfterCase(IngredientEntry& entry,
                                            const UnitCodeTable& codes,
                                            std::size_t dash) {
  MendDash(entry.text, dash);
  FixTablespoonAndCase(entry.unit_code);
  MoveCloves(entry);
  MoveCarrots(entry);
  std::optional<UnitCode> refused = PlaceUnknownUnit(entry, codes);
  GiveZeroTheAmountOne(entry);
  return refused;
}

}  // namespace

// Most entries have a text without " -" and a unit code that only the
// tablespoon and case rule and the remap table change; for them one look-up
// by the code's two characters stands for the rules after the first.
std::optional<UnitCode> NormaliseIngredient(IngredientEntry& entry,
                                            const UnitCodeTable& codes) {
  const std::size_t dash = CapitaliseFindingDash(entry.text);
  if (dash == std::string_view::npos) {
    if (const UnitRemap* settled = SettledUnit(codes, entry.unit_code)) {
      entry.unit_code.AssignFromPadded(settled->new_code);
      if (!settled->prefix.empty()) entry.text.Prepend(settled->prefix);
      GiveZeroTheAmountOne(entry);
      return std::nullopt;
    }
  }
  return ApplyRulesAfterCase(entry, codes, dash);
}

std::optional<UnitCode> NormaliseIngredientByRules(IngredientEntry& entry,
                                                   const UnitCodeTable& codes) {
  return ApplyRulesAfterCase(entry, codes, CapitaliseFindingDash(entry.text));
}

// The line is put together in the buffer (see AppendLineOf).
void AppendInvalidUnitLine(std::string_view refused_code,
                           BufferedWriter& progress) {
  assert(refused_code.size() <= UnitCode::kCapacity);
  constexpr std::string_view kBefore = " Invalid unit (";
  constexpr std::string_view kAfter = ") changed to \"ea\".";
  constexpr std::size_t kLongestLine =
      kBefore.size() + UnitCode::kCapacity + kAfter.size();
  progress.AppendLineOf<kLongestLine>(kBefore, UnitCode(refused_code), kAfter);
}

}  // namespace rcpcnv
