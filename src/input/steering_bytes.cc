#include "input/steering_bytes.h"

#include <bit>

namespace rcpcnv {

template <bool kInQuotes>
const char* FindSteeringByteByBytes(const char* p) {
  while (!IsSteeringByte<kInQuotes>(*p)) ++p;
  return p;
}

#if RCPCNV_SSE2
// The steering byte is found in its group of sixteen from the mask of the
// comparisons. The group may reach past it, into bytes that count for
// nothing: that spares a byte-by-byte tail.
template <bool kInQuotes>
const char* FindSteeringByteBySse2(const char* p) {
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i comma = _mm_set1_epi8(',');
  const __m128i carriage_return = _mm_set1_epi8('\r');
  const __m128i line_feed = _mm_set1_epi8('\n');
  for (;; p += sizeof(__m128i)) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i steering =
        _mm_or_si128(_mm_cmpeq_epi8(bytes, quote),
                     _mm_or_si128(_mm_cmpeq_epi8(bytes, carriage_return),
                                  _mm_cmpeq_epi8(bytes, line_feed)));
    if constexpr (!kInQuotes) {
      steering = _mm_or_si128(steering, _mm_cmpeq_epi8(bytes, comma));
    }
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(steering));
    if (mask != 0) return p + std::countr_zero(mask);
  }
}
#endif

// Where the processor compares sixteen bytes at once, a run of ordinary
// bytes is passed sixteen at a time, without a test per byte.
template <bool kInQuotes>
const char* FindSteeringByte(const char* p) {
  return RCPCNV_VECTOR_OR_PORTABLE(FindSteeringByteBySse2<kInQuotes>,
                                   FindSteeringByteByBytes<kInQuotes>)(p);
}

template const char* FindSteeringByte<false>(const char*);
template const char* FindSteeringByte<true>(const char*);
template const char* FindSteeringByteByBytes<false>(const char*);
template const char* FindSteeringByteByBytes<true>(const char*);
#if RCPCNV_SSE2
template const char* FindSteeringByteBySse2<false>(const char*);
template const char* FindSteeringByteBySse2<true>(const char*);
#endif

}  // namespace rcpcnv
