/*
 * Looks a two-character unit code up in a constant table and returns its meaning only when the
 * typed word fits none of the words listed for it. The typed word is first cut to its leading
 * letters and digits in lower case, then tried against that entry's words one by one. An empty
 * result therefore covers both a word that fits and no word at all.
 */
#include "driver/unit_meaning.h"

#include <array>
#include <cassert>

#include "common/bounded_text.h"
#include "common/text_case.h"
#include "output/unit_codes.h"
#include "recipe/recipe_store.h"

namespace rcpcnv {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// What one unit code means, and the unit words that mean it: a typed word
// means the code when it is the start of one of them, or one of them with
// "s" or "es" after it.
struct UnitMeaning {
  std::string_view code;
  std::string_view meaning;
  // Slots left over are empty views, which MeansWord must reject.
  std::array<std::string_view, 6> words;
};

// Codes are case-sensitive and blank-padded: "t " is a teaspoon, "T " a tablespoon.
constexpr auto kUnitMeanings = std::to_array<UnitMeaning>({
    {"ml", "a millilitre", {"ml", "milliliter", "millilitre"}},
    {"cc", "a cubic centimetre", {"cc", "cubic"}},
    {"cl", "a centilitre", {"cl", "centiliter", "centilitre"}},
    {"dl", "a decilitre", {"dl", "deciliter", "decilitre"}},
    {"l ", "a litre", {"l", "liter", "litre", "ltr"}},
    {"t ", "a teaspoon", {"t", "tsp", "teaspoon"}},
    {"ts", "a teaspoon", {"tsp", "tspn", "teaspoon"}},
    {"T ", "a tablespoon", {"tbsp", "tbs", "tblsp", "tblspn", "tablespoon"}},
    {"tb", "a tablespoon", {"tbsp", "tbs", "tblsp", "tblspn", "tablespoon"}},
    {"fl", "a fluid ounce", {"fl", "fluid"}},
    {"c ", "a cup", {"c", "cup"}},
    {"pt", "a pint", {"pt", "pint"}},
    {"qt", "a quart", {"qt", "quart"}},
    {"ga", "a gallon", {"gal", "gallon"}},
    {"mg", "a milligram", {"mg", "milligram"}},
    {"cg", "a centigram", {"cg", "centigram"}},
    {"dg", "a decigram", {"dg", "decigram"}},
    {"g ", "a gram", {"g", "gr", "gram"}},
    {"kg", "a kilogram", {"kg", "kilo", "kilogram"}},
    {"oz", "an ounce", {"oz", "0z", "ounce"}},
    {"lb", "a pound", {"lb", "pd", "pound"}},
    {"ea", "each", {"ea", "each"}},
    {"cn", "a can", {"can", "cn"}},
    {"pk", "a package", {"pk", "pkg", "pkt", "package", "pack", "packet"}},
    {"pn", "a pinch", {"pn", "pinch"}},
    {"dr", "a drop", {"drop"}},
    {"ds", "a dash", {"ds", "dsh", "dash"}},
    {"x ", "no unit", {"x"}},
});
// Compares the counts only, so a misspelt code still compiles.
static_assert(kUnitMeanings.size() == kUnitCodes.size());

// The letters and digits a unit word begins with, lower-cased: "tsp." gives
// tsp, "eggs," eggs.
BoundedText<UnitWord::kCapacity> WordOf(std::string_view unit_word) {
  BoundedText<UnitWord::kCapacity> word;
  for (char c : unit_word) {
    const char lower = LowerChar(c);
    // Digits stay in so that "0z" can match; a leading blank or dot leaves the word empty.
    if (!IsDigit(lower) && (lower < 'a' || lower > 'z')) break;
    word.Append(lower);
  }
  return word;
}

bool MeansWord(std::string_view typed, std::string_view word) {
  // Without this test an empty slot would accept a typed "s" or "es", since every text starts with
  // the empty one.
  if (typed.empty() || word.empty()) return false;
  if (word.starts_with(typed)) return true;
  // For pn, "pinches" is "pinch" plus "es" and fits; "pints" neither begins "pinch" nor extends
  // it.
  return typed.starts_with(word) && (typed.substr(word.size()) == "s" ||
                                     typed.substr(word.size()) == "es");
}

}  // namespace

std::string_view OtherUnitMeaning(std::string_view code,
                                  std::string_view unit_word) {
  const BoundedText<UnitWord::kCapacity> letters = WordOf(unit_word);
  const std::string_view typed = letters.view();
  assert(code.size() == 2);
  if (typed.empty()) return {};
  for (const UnitMeaning& unit : kUnitMeanings) {
    // Both codes have two characters.
    if (unit.code[0] != code[0] || unit.code[1] != code[1]) continue;
    for (std::string_view word : unit.words) {
      if (MeansWord(typed, word)) return {};
    }
    // Each code has one entry, so the search ends here; the view is of a literal and outlives
    // `letters`.
    return unit.meaning;
  }
  return {};
}

}  // namespace rcpcnv
