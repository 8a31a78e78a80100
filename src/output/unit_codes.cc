#include "output/unit_codes.h"

namespace rcpcnv {

void InitUnitCodes(UnitCodeTable& table) { (void)table; }

bool IsKnownUnit(const UnitCodeTable& table, std::string_view code) {
  (void)table;
  (void)code;
  return false;
}

}  // namespace rcpcnv
