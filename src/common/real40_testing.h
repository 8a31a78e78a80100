// For tests only: Real40 values compared, and shown as doubles, for messages
// and for comparisons with a reference computed in double arithmetic.

#ifndef RCPCNV_COMMON_REAL40_TESTING_H_
#define RCPCNV_COMMON_REAL40_TESTING_H_

#include <cmath>
#include <cstdint>

#include "common/real40.h"

namespace rcpcnv {

// Equal values have equal keys, and different values different ones.
inline bool operator==(Real40 a, Real40 b) { return a.Key() == b.Key(); }

// The value of `x` as a double, exactly (40 significant bits fit in a
// double's 53), found with the type's own operations: halvings and
// doublings are exact, so the magnitude is scaled until it is a whole
// number below 2^52.
inline double ToDouble(Real40 x) {
  if (x.IsZero()) return 0.0;
  const bool negative = x < Real40();
  Real40 m = x.Abs();
  const Real40 two = Real40::FromInt(2);
  const Real40 limit = Real40::FromInt(std::int64_t{1} << 52);
  int scale = 0;
  while (!(m < limit)) {
    m = m / two;
    --scale;
  }
  while (!(m.Truncate() == m)) {
    m = m * two;
    ++scale;
  }
  const double magnitude = std::ldexp(static_cast<double>(m.ToInt()), -scale);
  return negative ? -magnitude : magnitude;
}

}  // namespace rcpcnv

#endif  // RCPCNV_COMMON_REAL40_TESTING_H_
