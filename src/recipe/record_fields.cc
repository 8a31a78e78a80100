#include "recipe/record_fields.h"

namespace rcpcnv {

void ClearFields(RecordFields& fields) {
  for (int number = 1; number <= kFieldCount; ++number) {
    fields.Field(number).Clear();
  }
}

}  // namespace rcpcnv
