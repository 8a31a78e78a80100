#include "output/unit_codes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "common/text_case.h"

namespace rcpcnv {
namespace {

// Six codes are one letter and a space; "t " (teaspoon) and "T "
// (tablespoon) differ only in case.
constexpr std::array<std::string_view, kUnitCodeCount> kUnitCodes = {
    "ml", "cc", "cl", "dl", "l ", "t ", "ts", "T ", "tb", "fl",
    "c ", "pt", "qt", "ga", "mg", "cg", "dg", "g ", "kg", "oz",
    "lb", "ea", "cn", "pk", "pn", "dr", "ds", "x ",
};

constexpr std::string_view kTablespoonCode = "T ";
// The spellings of the tablespoon abbreviation that become "T "; any other
// casing, "tB" among them, is only lower-cased. "T " itself is among them.
constexpr std::array<std::string_view, 4> kTablespoonSpellings = {"Tb", "tb",
                                                                  "TB", "T "};
// The cloves rule may change the code "cl", and the carrots rule a code
// that reads "ca", the start of a unit word "carrots".
constexpr std::string_view kCloveCode = "cl";
constexpr std::string_view kCarrotCode = "ca";

// Where a unit code ends up when no rule but the tablespoon and case rule
// and the remap table can change it: each accepted code as itself, then
// the rows of kUnitRemapTable.
constexpr auto kSettledUnits = [] {
  std::array<UnitRemap, kUnitCodes.size() + kUnitRemapTable.size()> rows{};
  for (std::size_t i = 0; i < kUnitCodes.size(); ++i) {
    rows[i] = {kUnitCodes[i], kUnitCodes[i], ""};
  }
  for (std::size_t i = 0; i < kUnitRemapTable.size(); ++i) {
    rows[kUnitCodes.size() + i] = kUnitRemapTable[i];
  }
  return rows;
}();

static_assert(kUnitRemapTable.size() <=
              std::size_t{255} - UnitCodeTable::kFirstRemap);
static_assert(kSettledUnits.size() <= std::size_t{255});

// A code of two characters as one number, the two bytes read as one 16-bit
// word in the processor's byte order: its entry in the tables of
// UnitCodeTable, and a comparison of two codes in one.
constexpr std::size_t CodePair(std::string_view code) {
  return std::bit_cast<std::uint16_t>(std::array<char, 2>{code[0], code[1]});
}

// What `code` is; every entry of the table has two characters, so a
// shorter code is unknown.
std::uint8_t KindOf(const UnitCodeTable& table, std::string_view code) {
  if (code.size() < UnitCode::kCapacity) return UnitCodeTable::kUnknownUnit;
  return table.kinds[CodePair(code)];
}

// The tablespoon spellings as code pairs, each compared in one step.
static_assert(std::all_of(kTablespoonSpellings.begin(),
                          kTablespoonSpellings.end(),
                          [](std::string_view spelling) {
                            return spelling.size() == UnitCode::kCapacity;
                          }));
constexpr auto kTablespoonPairs = [] {
  std::array<std::size_t, kTablespoonSpellings.size()> pairs{};
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    pairs[i] = CodePair(kTablespoonSpellings[i]);
  }
  return pairs;
}();

// The row of kSettledUnits that names `code`, or nullptr for none.
const UnitRemap* SettledRow(std::string_view code) {
  for (const UnitRemap& row : kSettledUnits) {
    if (row.code == code) return &row;
  }
  return nullptr;
}

// Fills the settled entry of every pair that reads `code` in some letter
// case. These are all the pairs that the tablespoon and case rule turns
// into an accepted or remapped code: the rule either lower-cases a pair or
// makes "T " of a tablespoon spelling, which reads "tb" in some case.
void SettleCaseVariants(UnitCodeTable& table, std::string_view code) {
  for (char first : {LowerChar(code[0]), UpperChar(code[0])}) {
    for (char second : {LowerChar(code[1]), UpperChar(code[1])}) {
      UnitCode variant;
      variant.Append(first);
      variant.Append(second);
      const std::size_t pair = CodePair(variant.view());
      FixTablespoonAndCase(variant);
      if (variant == kCloveCode || variant == kCarrotCode) continue;
      if (const UnitRemap* row = SettledRow(variant.view())) {
        table.settled[pair] =
            static_cast<std::uint8_t>(row - kSettledUnits.data() + 1);
      }
    }
  }
}

}  // namespace

void InitUnitCodes(UnitCodeTable& table) {
  table.kinds.fill(UnitCodeTable::kUnknownUnit);
  for (std::string_view code : kUnitCodes) {
    table.kinds[CodePair(code)] = UnitCodeTable::kAcceptedUnit;
  }
  for (std::size_t row = 0; row < kUnitRemapTable.size(); ++row) {
    table.kinds[CodePair(kUnitRemapTable[row].code)] =
        static_cast<std::uint8_t>(UnitCodeTable::kFirstRemap + row);
  }
  table.settled.fill(0);
  for (const UnitRemap& row : kSettledUnits) {
    SettleCaseVariants(table, row.code);
  }
}

void FixTablespoonAndCase(UnitCode& code) {
  if (code.full()) {
    const std::size_t pair = CodePair(code.view());
    for (std::size_t spelling : kTablespoonPairs) {
      if (pair == spelling) {
        code.Assign(kTablespoonCode);
        return;
      }
    }
  }
  // Both characters are lowered whatever the size, with no loop over it:
  // those past the size are no part of the code.
  static_assert(UnitCode::kCapacity == 2);
  code.data()[0] = LowerChar(code.data()[0]);
  code.data()[1] = LowerChar(code.data()[1]);
}

bool IsKnownUnit(const UnitCodeTable& table, std::string_view code) {
  return KindOf(table, code) == UnitCodeTable::kAcceptedUnit;
}

const UnitRemap* SettledUnit(const UnitCodeTable& table, const UnitCode& code) {
  if (!code.full()) return nullptr;
  const std::uint8_t settled = table.settled[CodePair(code.view())];
  if (settled == 0) return nullptr;
  return &kSettledUnits[settled - 1u];
}

const UnitRemap* FindUnitRemap(const UnitCodeTable& table,
                               std::string_view code) {
  const std::uint8_t kind = KindOf(table, code);
  if (kind < UnitCodeTable::kFirstRemap) return nullptr;
  return &kUnitRemapTable[kind - UnitCodeTable::kFirstRemap];
}

}  // namespace rcpcnv
