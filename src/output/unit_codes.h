// The unit codes of the import format. The format names the unit of every
// ingredient by one of 28 two-character codes; the remap table says which
// other codes the recipe program's authors typed for the same units.

#ifndef RCPCNV_OUTPUT_UNIT_CODES_H_
#define RCPCNV_OUTPUT_UNIT_CODES_H_

#include <array>
#include <bitset>
#include <string_view>

#include "recipe/recipe_store.h"

namespace rcpcnv {

inline constexpr int kUnitCodeCount = 28;

// The accepted codes, and the same codes as a set to look them up in: every
// ingredient's code is looked up, and comparing it with all 28 codes in turn
// took 3.1 instructions per input byte of a whole conversion, the set 0.2
// (callgrind, 1 MB synthetic collection).
struct UnitCodeTable {
  std::array<UnitCode, kUnitCodeCount> codes;
  // Bit first * 256 + second is set for each code of two characters.
  std::bitset<256 * 256> known;
};

// Fills `table` with the accepted codes, in the import format's order.
void InitUnitCodes(UnitCodeTable& table);

// True when `code` (cut to its first two characters) equals one of the
// codes, letter case included. A code shorter than two characters never does.
bool IsKnownUnit(const UnitCodeTable& table, std::string_view code);

// One replacement for a code that is not accepted: the new code, and the
// word put in front of the ingredient text (empty for none).
struct UnitRemap {
  std::string_view code;
  std::string_view new_code;
  std::string_view prefix;
};

// The replacements, one row per code; codes are compared exactly.
inline constexpr auto kUnitRemapTable = std::to_array<UnitRemap>({
    {"me", "ea", "Med "},
    {"md", "ea", "Med "},
    {"lg", "ea", "Lg "},
    {"sm", "ea", "Sm "},
    {"ja", "ea", "Jars "},
    {"cu", "c ", ""},
    {"c.", "c ", ""},
    {"ca", "cn", ""},
    {"pc", "pn", ""},
    {"pi", "pn", ""},
    {"pd", "lb", ""},
    {"0z", "oz", ""},  // a zero typed for the letter o
    {"da", "ds", ""},
    {"pa", "pk", ""},
    {"sl", "ea", "Sl "},
});

// Returns the row of kUnitRemapTable for `code`, or nullptr when none.
const UnitRemap* FindUnitRemap(std::string_view code);

}  // namespace rcpcnv

#endif  // RCPCNV_OUTPUT_UNIT_CODES_H_
