// The fields of a record that hold text, as a set of field numbers. Most
// fields of a record are empty, so the field mapping visits only the members
// of this set instead of asking every field of a range in turn.

#ifndef RCPCNV_INPUT_FILLED_FIELDS_H_
#define RCPCNV_INPUT_FILLED_FIELDS_H_

#include <bit>
#include <cstdint>
#include <limits>
#include <span>

#include "common/vector_isa.h"
#include "input/record_fields.h"

namespace rcpcnv {

// Bit number - 1 stands for field `number`.
using FieldSet = std::uint64_t;
static_assert(kFieldCount <= std::numeric_limits<FieldSet>::digits);

using FieldSizes = std::span<const std::uint8_t, kFieldCount>;

// The fields whose size is not zero.
FieldSet FilledFields(FieldSizes sizes);

// The same set, a field at a time, on every processor.
FieldSet FilledFieldsByBytes(FieldSizes sizes);

#if RCPCNV_SSE2
// The same set, sixteen fields at a time, where the processor has SSE2.
FieldSet FilledFieldsBySse2(FieldSizes sizes);
#endif

// The fields `first` to `last` that are in `set`. REQUIRES:
// 1 <= first <= last <= kFieldCount.
constexpr FieldSet FieldsBetween(FieldSet set, int first, int last) {
  const FieldSet through_last = ~FieldSet{0} >> (64 - last);
  const FieldSet before_first = (FieldSet{1} << (first - 1)) - 1;
  return set & through_last & ~before_first;
}

// Calls `visit(number)` for every field in `set`, in the order of their
// numbers.
template <typename Visit>
void ForEachField(FieldSet set, Visit visit) {
  for (; set != 0; set &= set - 1) visit(std::countr_zero(set) + 1);
}

}  // namespace rcpcnv

#endif  // RCPCNV_INPUT_FILLED_FIELDS_H_
