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

// The position of a two-character code in UnitCodeTable::known.
std::size_t KnownIndex(std::string_view code) {
  return static_cast<unsigned char>(code[0]) * std::size_t{256} +
         static_cast<unsigned char>(code[1]);
}

// Codes have at most two characters: comparing them in place costs less than
// a call to memcmp for each row of the remap table.
bool SameCode(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace

void InitUnitCodes(UnitCodeTable& table) {
  table.known.reset();
  for (std::size_t i = 0; i < table.codes.size(); ++i) {
    table.codes[i].Assign(kUnitCodes[i]);
    table.known.set(KnownIndex(table.codes[i].view()));
  }
}

// Every accepted code has two characters, so a shorter one is none of them.
bool IsKnownUnit(const UnitCodeTable& table, std::string_view code) {
  if (code.size() < UnitCode::kCapacity) return false;
  return table.known[KnownIndex(code)];
}

const UnitRemap* FindUnitRemap(std::string_view code) {
  for (const UnitRemap& row : kUnitRemapTable) {
    if (SameCode(row.code, code)) return &row;
  }
  return nullptr;
}

}  // namespace rcpcnv
