#include "output/unit_codes.h"

#include <cstddef>

namespace rcpcnv {
namespace {

// Six codes are one letter and a space; "t " (teaspoon) and "T "
// (tablespoon) differ only in case.
constexpr std::array<std::string_view, kUnitCodeCount> kUnitCodes = {
    "ml", "cc", "cl", "dl", "l ", "t ", "ts", "T ", "tb", "fl",
    "c ", "pt", "qt", "ga", "mg", "cg", "dg", "g ", "kg", "oz",
    "lb", "ea", "cn", "pk", "pn", "dr", "ds", "x ",
};

}  // namespace

void InitUnitCodes(UnitCodeTable& table) {
  for (std::size_t i = 0; i < table.size(); ++i) table[i].Assign(kUnitCodes[i]);
}

bool IsKnownUnit(const UnitCodeTable& table, std::string_view code) {
  code = code.substr(0, UnitCode::kCapacity);
  for (const UnitCode& known : table) {
    if (known == code) return true;
  }
  return false;
}

const UnitRemap* FindUnitRemap(std::string_view code) {
  for (const UnitRemap& row : kUnitRemapTable) {
    if (row.code == code) return &row;
  }
  return nullptr;
}

}  // namespace rcpcnv
