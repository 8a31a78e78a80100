#include "input/filled_fields.h"

#include <cstddef>

namespace rcpcnv {

FieldSet FilledFieldsByBytes(FieldSizes sizes) {
  FieldSet set = 0;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    if (sizes[i] != 0) set |= FieldSet{1} << i;
  }
  return set;
}

#if RCPCNV_SSE2
// Three groups of sixteen sizes from the start, and a fourth group that
// ends with the last size and so overlaps the third.
FieldSet FilledFieldsBySse2(FieldSizes sizes) {
  constexpr std::size_t kGroup = sizeof(__m128i);
  constexpr std::size_t kLastGroup = kFieldCount - kGroup;
  static_assert(kFieldCount > 3 * kGroup && kFieldCount <= 4 * kGroup);
  const __m128i zero = _mm_setzero_si128();
  const auto empty_in = [&](std::size_t start) {
    const __m128i group =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(&sizes[start]));
    return static_cast<FieldSet>(
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(group, zero))));
  };
  const FieldSet empty = empty_in(0) | empty_in(kGroup) << kGroup |
                         empty_in(2 * kGroup) << (2 * kGroup) |
                         empty_in(kLastGroup) << kLastGroup;
  return ~empty & (~FieldSet{0} >> (64 - kFieldCount));
}
#endif

// Four comparisons of sixteen sizes in place of fifty tests of one.
FieldSet FilledFields(FieldSizes sizes) {
  return RCPCNV_VECTOR_OR_PORTABLE(FilledFieldsBySse2,
                                   FilledFieldsByBytes)(sizes);
}

}  // namespace rcpcnv
