// The 28 two-character unit codes that the import format accepts.

#ifndef RCPCNV_OUTPUT_UNIT_CODES_H_
#define RCPCNV_OUTPUT_UNIT_CODES_H_

#include <array>
#include <string_view>

#include "recipe/recipe_store.h"

namespace rcpcnv {

inline constexpr int kUnitCodeCount = 28;

using UnitCodeTable = std::array<UnitCode, kUnitCodeCount>;

// Fills `table` with the accepted codes, in the import format's order.
void InitUnitCodes(UnitCodeTable& table);

// True when `code` (cut to its first two characters) equals one of the
// codes, letter case included. A code shorter than two characters never does.
bool IsKnownUnit(const UnitCodeTable& table, std::string_view code);

}  // namespace rcpcnv

#endif  // RCPCNV_OUTPUT_UNIT_CODES_H_
