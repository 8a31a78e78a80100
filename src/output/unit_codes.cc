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

static_assert(kUnitRemapTable.size() <=
              std::size_t{255} - UnitCodeTable::kFirstRemap);

// The entry of a code of two or more characters in UnitCodeTable::kinds.
std::size_t KindIndex(std::string_view code) {
  return static_cast<unsigned char>(code[0]) * std::size_t{256} +
         static_cast<unsigned char>(code[1]);
}

// What `code` is; every entry of the table has two characters, so a
// shorter code is unknown.
std::uint8_t KindOf(const UnitCodeTable& table, std::string_view code) {
  if (code.size() < UnitCode::kCapacity) return UnitCodeTable::kUnknownUnit;
  return table.kinds[KindIndex(code)];
}

}  // namespace

void InitUnitCodes(UnitCodeTable& table) {
  table.kinds.fill(UnitCodeTable::kUnknownUnit);
  for (std::string_view code : kUnitCodes) {
    table.kinds[KindIndex(code)] = UnitCodeTable::kAcceptedUnit;
  }
  for (std::size_t row = 0; row < kUnitRemapTable.size(); ++row) {
    table.kinds[KindIndex(kUnitRemapTable[row].code)] =
        static_cast<std::uint8_t>(UnitCodeTable::kFirstRemap + row);
  }
}

bool IsKnownUnit(const UnitCodeTable& table, std::string_view code) {
  return KindOf(table, code) == UnitCodeTable::kAcceptedUnit;
}

const UnitRemap* FindUnitRemap(const UnitCodeTable& table,
                               std::string_view code) {
  const std::uint8_t kind = KindOf(table, code);
  if (kind < UnitCodeTable::kFirstRemap) return nullptr;
  return &kUnitRemapTable[kind - UnitCodeTable::kFirstRemap];
}

}  // namespace rcpcnv
