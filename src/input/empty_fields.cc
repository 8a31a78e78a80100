#include "input/empty_fields.h"

#include <bit>

namespace rcpcnv {

std::size_t CountEmptyFieldsByBytes(const char* p) {
  constexpr std::ptrdiff_t kRepeat = sizeof kEmptyFieldBytes;
  std::size_t count = 0;
  while (p[0] == kEmptyFieldBytes[0] && p[1] == kEmptyFieldBytes[1] &&
         p[2] == kEmptyFieldBytes[2]) {
    ++count;
    p += kRepeat;
  }
  return count;
}

#if RCPCNV_SSE2
// Fifteen bytes, five repeats, are compared at once with the bytes of five
// empty fields; the sixteenth starts a sixth repeat and is compared too, but
// the count takes whole repeats only. The group that holds the break may
// reach past it, which spares a byte-by-byte tail and the checks for its
// start.
std::size_t CountEmptyFieldsBySse2(const char* p) {
  constexpr std::ptrdiff_t kGroup = sizeof(__m128i);
  constexpr std::size_t kRepeat = sizeof kEmptyFieldBytes;
  constexpr std::size_t kRepeatsInGroup = kGroup / kRepeat;
  const __m128i pattern = _mm_setr_epi8('"', ',', '"', '"', ',', '"', '"', ',',
                                        '"', '"', ',', '"', '"', ',', '"', '"');
  std::size_t count = 0;
  for (;;) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto equal = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, pattern)));
    const auto matched = static_cast<std::size_t>(std::countr_one(equal));
    count += matched / kRepeat;
    if (matched / kRepeat < kRepeatsInGroup) return count;
    p += kRepeatsInGroup * kRepeat;
  }
}
#endif

// Where SSE2 is there, the count takes five empty fields per comparison.
std::size_t CountEmptyFields(const char* p) {
  return RCPCNV_VECTOR_OR_PORTABLE(CountEmptyFieldsBySse2,
                                   CountEmptyFieldsByBytes)(p);
}

}  // namespace rcpcnv
