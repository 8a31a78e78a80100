#include "output/unit_codes.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/text_case.h"

namespace rcpcnv {
namespace {

constexpr std::string_view kTablespoonCode = "T ";
// The spellings of the tablespoon abbreviation that become "T "; any other
// casing, "tB" among them, is only lower-cased. "T " itself is among them.
constexpr std::array<std::string_view, 4> kTablespoonSpellings = {"Tb", "tb",
                                                                  "TB", "T "};
static_assert(kUnitRemapTable.size() <=
              std::size_t{255} - UnitCodeTable::kFirstRemap);

// What `code` is; every entry of the table has two characters, so a
// shorter code is unknown.
std::uint8_t KindOf(const UnitCodeTable& table, std::string_view code) {
  if (code.size() < UnitCode::kCapacity) return UnitCodeTable::kUnknownUnit;
  return table.kinds[UnitCodePair(code)];
}

}  // namespace

void InitUnitCodes(UnitCodeTable& table) {
  table.kinds.fill(UnitCodeTable::kUnknownUnit);
  for (std::string_view code : kUnitCodes) {
    table.kinds[UnitCodePair(code)] = UnitCodeTable::kAcceptedUnit;
  }
  for (std::size_t row = 0; row < kUnitRemapTable.size(); ++row) {
    table.kinds[UnitCodePair(kUnitRemapTable[row].code)] =
        static_cast<std::uint8_t>(UnitCodeTable::kFirstRemap + row);
  }
}

void FixTablespoonAndCase(UnitCode& code) {
  if (code.full()) {
    for (std::string_view spelling : kTablespoonSpellings) {
      if (code.view() == spelling) {
        code.Assign(kTablespoonCode);
        return;
      }
    }
  }
  // Both characters are lowered whatever the size, with no loop over it:
  // those past the size are no part of the code.
  LowerChars<UnitCode::kCapacity>(code.data());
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
