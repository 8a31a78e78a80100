// Unsigned 128-bit integers for the exact intermediate results of the real
// type (common/real40.h): sums, products and quotients of significands that
// are rounded once to 40 bits.
//
// `Uint128` is the compiler's unsigned __int128 where it has one (64-bit GCC
// and clang), and `TwoWordUint128` elsewhere (32-bit targets) or when the
// build asks for the portable versions only (RCPCNV_PORTABLE). Both give the
// same results for the operations below; TwoWordUint128 is built and tested
// on every machine, and held equal to unsigned __int128 where that exists.

#ifndef RCPCNV_COMMON_UINT128_H_
#define RCPCNV_COMMON_UINT128_H_

#include <compare>
#include <cstdint>

namespace rcpcnv {

// A 128-bit unsigned integer held as two 64-bit words, with arithmetic
// modulo 2^128 as for unsigned __int128.
class TwoWordUint128 {
 public:
  constexpr TwoWordUint128() = default;
  // Implicit, as for the built-in type: 64-bit operands mix with 128-bit ones.
  constexpr TwoWordUint128(std::uint64_t low) : low_(low) {}  // NOLINT
  constexpr TwoWordUint128(std::uint64_t high, std::uint64_t low)
      : high_(high), low_(low) {}

  // The low 64 bits, as a cast of the built-in type gives them.
  explicit constexpr operator std::uint64_t() const { return low_; }

  friend constexpr auto operator<=>(const TwoWordUint128&,
                                    const TwoWordUint128&) = default;

  friend constexpr TwoWordUint128 operator+(TwoWordUint128 a,
                                            TwoWordUint128 b) {
    const std::uint64_t low = a.low_ + b.low_;
    return {a.high_ + b.high_ + (low < a.low_ ? 1 : 0), low};
  }
  friend constexpr TwoWordUint128 operator-(TwoWordUint128 a,
                                            TwoWordUint128 b) {
    return {a.high_ - b.high_ - (a.low_ < b.low_ ? 1 : 0), a.low_ - b.low_};
  }
  // The low 128 bits of the product.
  friend constexpr TwoWordUint128 operator*(TwoWordUint128 a,
                                            TwoWordUint128 b) {
    TwoWordUint128 product = Product(a.low_, b.low_);
    product.high_ += a.high_ * b.low_ + a.low_ * b.high_;
    return product;
  }
  // REQUIRES: b is not zero.
  friend constexpr TwoWordUint128 operator/(TwoWordUint128 a,
                                            TwoWordUint128 b) {
    TwoWordUint128 quotient;
    DivideWithRest(a, b, &quotient, &a);
    return quotient;
  }
  // REQUIRES: b is not zero.
  friend constexpr TwoWordUint128 operator%(TwoWordUint128 a,
                                            TwoWordUint128 b) {
    TwoWordUint128 quotient;
    DivideWithRest(a, b, &quotient, &a);
    return a;
  }
  // REQUIRES: 0 <= shift < 128, as for the built-in type.
  friend constexpr TwoWordUint128 operator<<(TwoWordUint128 a, int shift) {
    if (shift == 0) return a;
    if (shift >= 64) return {a.low_ << (shift - 64), 0};
    return {a.high_ << shift | a.low_ >> (64 - shift), a.low_ << shift};
  }
  // REQUIRES: 0 <= shift < 128.
  friend constexpr TwoWordUint128 operator>>(TwoWordUint128 a, int shift) {
    if (shift == 0) return a;
    if (shift >= 64) return {0, a.high_ >> (shift - 64)};
    return {a.high_ >> shift, a.low_ >> shift | a.high_ << (64 - shift)};
  }
  friend constexpr TwoWordUint128 operator&(TwoWordUint128 a,
                                            TwoWordUint128 b) {
    return {a.high_ & b.high_, a.low_ & b.low_};
  }
  friend constexpr TwoWordUint128 operator|(TwoWordUint128 a,
                                            TwoWordUint128 b) {
    return {a.high_ | b.high_, a.low_ | b.low_};
  }

  constexpr TwoWordUint128& operator+=(TwoWordUint128 b) {
    return *this = *this + b;
  }
  constexpr TwoWordUint128& operator-=(TwoWordUint128 b) {
    return *this = *this - b;
  }
  constexpr TwoWordUint128& operator*=(TwoWordUint128 b) {
    return *this = *this * b;
  }
  constexpr TwoWordUint128& operator<<=(int shift) {
    return *this = *this << shift;
  }
  constexpr TwoWordUint128& operator>>=(int shift) {
    return *this = *this >> shift;
  }

 private:
  // The whole product of two 64-bit words, from four products of 32-bit
  // halves, which every processor multiplies without loss.
  static constexpr TwoWordUint128 Product(std::uint64_t a, std::uint64_t b) {
    constexpr std::uint64_t kHalf = 0xFFFFFFFF;
    const std::uint64_t low_low = (a & kHalf) * (b & kHalf);
    const std::uint64_t high_low = (a >> 32) * (b & kHalf);
    const std::uint64_t low_high = (a & kHalf) * (b >> 32);
    const std::uint64_t high_high = (a >> 32) * (b >> 32);
    // At most 3 * (2^32 - 1), so the sum of the middle column fits.
    const std::uint64_t middle =
        (low_low >> 32) + (high_low & kHalf) + (low_high & kHalf);
    return {high_high + (high_low >> 32) + (low_high >> 32) + (middle >> 32),
            (middle << 32) | (low_low & kHalf)};
  }

  // *quotient = a / b and *rest = a % b, a bit at a time from the top bit of
  // a down. REQUIRES: b is not zero.
  static constexpr void DivideWithRest(TwoWordUint128 a, TwoWordUint128 b,
                                       TwoWordUint128* quotient,
                                       TwoWordUint128* rest) {
    *quotient = 0;
    *rest = 0;
    if (b == TwoWordUint128{0}) return;
    for (int bit = 127; bit >= 0; --bit) {
      *rest = *rest << 1 | ((a >> bit) & 1);
      if (*rest >= b) {
        *rest -= b;
        *quotient = *quotient | TwoWordUint128{1} << bit;
      }
    }
  }

  std::uint64_t high_ = 0;
  std::uint64_t low_ = 0;
};

#if defined(__SIZEOF_INT128__) && !defined(RCPCNV_PORTABLE)
__extension__ typedef unsigned __int128 Uint128;
#else
using Uint128 = TwoWordUint128;
#endif

}  // namespace rcpcnv

#endif  // RCPCNV_COMMON_UINT128_H_
