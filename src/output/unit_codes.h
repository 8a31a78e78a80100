// The unit codes of the import format. The format names the unit of every
// ingredient by one of 28 two-character codes; the remap table says which
// other codes the recipe program's authors typed for the same units.

#ifndef RCPCNV_OUTPUT_UNIT_CODES_H_
#define RCPCNV_OUTPUT_UNIT_CODES_H_

#include <array>
#include <cstdint>
#include <string_view>

#include "recipe/recipe_store.h"

namespace rcpcnv {

inline constexpr int kUnitCodeCount = 28;

// What every pair of two characters is as a unit code, looked up by the two
// bytes: one entry per pair, first * 256 + second, holding kUnknownUnit, or
// kAcceptedUnit for one of the 28 accepted codes, or kFirstRemap plus the
// row of kUnitRemapTable that replaces it. Every ingredient's code is
// looked up; searching the remap table row by row took 1.2 instructions per
// input byte of a whole conversion (callgrind, 10 MB synthetic collection).
struct UnitCodeTable {
  static constexpr std::uint8_t kUnknownUnit = 0;
  static constexpr std::uint8_t kAcceptedUnit = 1;
  static constexpr std::uint8_t kFirstRemap = 2;
  std::array<std::uint8_t, 256 * 256> kinds;
};

// Fills `table` from the accepted codes and kUnitRemapTable.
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

// Returns the row of kUnitRemapTable for `code` (cut to its first two
// characters), or nullptr when none.
const UnitRemap* FindUnitRemap(const UnitCodeTable& table,
                               std::string_view code);

}  // namespace rcpcnv

#endif  // RCPCNV_OUTPUT_UNIT_CODES_H_
