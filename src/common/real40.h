// The converter's real number type. Quantities are held as base-2 floating
// point with a sign, an 8-bit exponent and a 40-bit significand (39 bits
// stored, the leading 1 implied), and every operation rounds its exact result
// once to the nearest value of the type, ties to even. Using this type rather
// than a double keeps the quantity column identical to the one the recipe
// program's own arithmetic produced, also for the rare halfway quantities.

#ifndef RCPCNV_COMMON_REAL40_H_
#define RCPCNV_COMMON_REAL40_H_

#include <cstdint>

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
  bool IsNegative() const { return negative_ && significand_ != 0; }

  // The value as a double (exact: 40 bits fit in a double's 53).
  double ToDouble() const;

  friend Real40 operator+(Real40 a, Real40 b);
  friend Real40 operator-(Real40 a, Real40 b);
  friend Real40 operator*(Real40 a, Real40 b);
  // REQUIRES: b is not zero.
  friend Real40 operator/(Real40 a, Real40 b);

  friend bool operator==(Real40 a, Real40 b);
  friend bool operator<(Real40 a, Real40 b);
  friend bool operator>(Real40 a, Real40 b) { return b < a; }

  Real40 Abs() const;
  // Drops the fraction toward zero.
  Real40 Truncate() const;
  // The whole part, the fraction dropped toward zero.
  std::int64_t ToInt() const;

 private:
  // value = (negative_ ? -1 : 1) * significand_ * 2^exponent_, with
  // significand_ either 0 or in [2^39, 2^40).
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
