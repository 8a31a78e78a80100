// The record buffer: the quoted texts of one input line, by field number.

#ifndef RCPCNV_RECIPE_RECORD_FIELDS_H_
#define RCPCNV_RECIPE_RECORD_FIELDS_H_

#include <array>
#include <cassert>

#include "common/bounded_text.h"

namespace rcpcnv {

inline constexpr int kFieldCount = 50;

using FieldText = BoundedText<50>;

class RecordFields {
 public:
  // Field `number`, counted from 1 as the export numbers them; an absent
  // field is empty. REQUIRES: 1 <= number <= kFieldCount.
  FieldText& Field(int number) {
    assert(number >= 1 && number <= kFieldCount);
    return fields_[static_cast<std::size_t>(number - 1)];
  }
  const FieldText& Field(int number) const {
    assert(number >= 1 && number <= kFieldCount);
    return fields_[static_cast<std::size_t>(number - 1)];
  }

 private:
  std::array<FieldText, kFieldCount> fields_;
};

// Empties all fields.
void ClearFields(RecordFields& fields);

}  // namespace rcpcnv

#endif  // RCPCNV_RECIPE_RECORD_FIELDS_H_
