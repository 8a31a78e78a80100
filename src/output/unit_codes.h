// The unit codes of the import format. The format names the unit of every
// ingredient by one of 28 two-character codes; the remap table says which
// other codes the recipe program's authors typed for the same units.

#ifndef RCPCNV_OUTPUT_UNIT_CODES_H_
#define RCPCNV_OUTPUT_UNIT_CODES_H_

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "recipe/recipe_store.h"

namespace rcpcnv {

inline constexpr int kUnitCodeCount = 28;

// Six codes are one letter and a space; "t " (teaspoon) and "T "
// (tablespoon) differ only in case.
inline constexpr std::array<std::string_view, kUnitCodeCount> kUnitCodes = {
    "ml", "cc", "cl", "dl", "l ", "t ", "ts", "T ", "tb", "fl",
    "c ", "pt", "qt", "ga", "mg", "cg", "dg", "g ", "kg", "oz",
    "lb", "ea", "cn", "pk", "pn", "dr", "ds", "x ",
};

// A code of two characters as one number, the two bytes read as one 16-bit
// word in the processor's byte order: its entry in tables by code pair, and
// a comparison of two codes in one. REQUIRES: code has two characters.
constexpr std::size_t UnitCodePair(std::string_view code) {
  // (Put together by shifts rather than std::bit_cast, which older standard
  // libraries lack.)
  const std::size_t first = static_cast<unsigned char>(code[0]);
  const std::size_t second = static_cast<unsigned char>(code[1]);
  return std::endian::native == std::endian::little ? first | second << 8
                                                    : first << 8 | second;
}

// What every pair of two characters is as a unit code, looked up by the two
// bytes: one entry per pair (the two bytes read as one 16-bit word), holding
// kUnknownUnit, or kAcceptedUnit for one of the 28 accepted codes, or
// kFirstRemap plus the row of kUnitRemapTable that replaces it. Every
// ingredient's code is looked up, in one step instead of a search of the
// remap table row by row.
struct UnitCodeTable {
  static constexpr std::uint8_t kUnknownUnit = 0;
  static constexpr std::uint8_t kAcceptedUnit = 1;
  static constexpr std::uint8_t kFirstRemap = 2;
  std::array<std::uint8_t, 256 * 256> kinds{};
};

// Fills `table` from the accepted codes, kUnitRemapTable and the tablespoon
// and case rule.
void InitUnitCodes(UnitCodeTable& table);

// The tablespoon and case rule: "Tb", "tb" and "TB" become "T ", and "T "
// stays as it is; any other code, "tB" among them, is lower-cased. "T "
// lower-cased would be "t ", the teaspoon, and the recipe would call for a
// third of what its author wrote.
void FixTablespoonAndCase(UnitCode& code);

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
