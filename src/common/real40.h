// The converter's real number type. Quantities are held as base-2 floating
// point with a sign, an 8-bit exponent and a 40-bit significand (39 bits
// stored, the leading 1 implied), and every operation rounds its exact result
// once to the nearest value of the type, ties to even. The quantity column
// depends on this precision for the rare quantities that lie halfway between
// two hundredths (0.285 shows as 5/16 here, as 1/4 with a double).
//
// Quantities in this program are at most five-character groups and their
// ratios, so every value stays many orders of magnitude inside the range of
// an 8-bit exponent (2^-128 to 2^127). Outside it a result saturates to the
// largest value or flushes to zero, which keeps every input well defined.

#ifndef RCPCNV_COMMON_REAL40_H_
#define RCPCNV_COMMON_REAL40_H_

#include <cstdint>

#include "common/uint128.h"

namespace rcpcnv {

class Real40 {
 public:
  // Zero.
  constexpr Real40() = default;

  // The whole number `whole`, rounded to 40 significant bits.
  static Real40 FromInt(std::int64_t whole);

  // The exact ratio num / den, rounded once. REQUIRES: den > 0.
  static Real40 FromRatio(std::uint64_t num, std::uint64_t den);

  bool IsZero() const { return significand_ == 0; }

  // Sign, exponent and significand packed into one number, for tables keyed
  // by quantity: equal values give equal keys, different values different
  // ones.
  std::uint64_t Key() const;

  friend Real40 operator+(Real40 a, Real40 b);
  friend Real40 operator-(Real40 a, Real40 b);
  friend Real40 operator*(Real40 a, Real40 b);
  // REQUIRES: b is not zero.
  friend Real40 operator/(Real40 a, Real40 b);

  friend bool operator<(Real40 a, Real40 b);
  friend bool operator>(Real40 a, Real40 b) { return b < a; }

  Real40 Abs() const;
  // Drops the fraction toward zero.
  Real40 Truncate() const;
  // The whole part, the fraction dropped toward zero; saturates at the limits
  // of std::int64_t.
  std::int64_t ToInt() const;

 private:
  friend std::int64_t Nearest(Real40 x);

  // The value (negative ? -1 : 1) * (magnitude + s) * 2^exponent rounded to
  // the nearest value of the type, ties to even, where s = 0 when `sticky` is
  // false and 0 < s < 1 when it is true. REQUIRES: magnitude has more than 40
  // significant bits when `sticky` is true.
  static Real40 Round(bool negative, int exponent, Uint128 magnitude,
                      bool sticky);

  // A number that grows with the magnitude: 0 for zero, otherwise the
  // exponent, biased to start at 1, above the 40 significand bits.
  std::uint64_t MagnitudeKey() const;

  // value = (negative_ ? -1 : 1) * significand_ * 2^exponent_, with
  // significand_ either 0 or in [2^39, 2^40). Zero is always held with
  // negative_ false and exponent_ 0, so equal values have equal members.
  bool negative_ = false;
  int exponent_ = 0;
  std::uint64_t significand_ = 0;
};

// The whole number nearest to x, an exact half going away from zero.
std::int64_t Nearest(Real40 x);

// The amount of one ingredient; zero stands for no amount.
using Quantity = Real40;

}  // namespace rcpcnv

#endif  // RCPCNV_COMMON_REAL40_H_
