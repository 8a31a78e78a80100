#include "common/real40.h"

#include <bit>
#include <cassert>
#include <cmath>
#include <limits>

namespace rcpcnv {
namespace {

constexpr int kSignificandBits = 40;
constexpr std::uint64_t kSignificandLimit = std::uint64_t{1}
                                            << kSignificandBits;
constexpr std::uint64_t kLargestSignificand = kSignificandLimit - 1;

// The significand is kept in [2^39, 2^40), so a value of exponent e lies in
// [2^(e+39), 2^(e+40)); these bounds hold magnitudes within 2^-128 and 2^127,
// the range of an 8-bit exponent. Quantities never come near either end.
constexpr int kMinExponent = -128 - (kSignificandBits - 1);
constexpr int kMaxExponent = 127 - kSignificandBits;
static_assert(kMaxExponent - kMinExponent < 256);

// Sums are formed with the larger operand shifted up by this many bits, so
// that the smaller one is exact whenever the exponents differ by no more.
constexpr int kSumHeadroom = 64;
static_assert(kSignificandBits + kSumHeadroom + 1 < 128);

// ToInt() and Nearest() saturate from this exponent on: (2^40 - 1) * 2^23
// still fits in std::int64_t.
constexpr int kFirstSaturatingExponent = 63 - kSignificandBits + 1;

int BitLength(Uint128 value) {
  auto high = static_cast<std::uint64_t>(value >> 64);
  if (high != 0) return 128 - std::countl_zero(high);
  return 64 - std::countl_zero(static_cast<std::uint64_t>(value));
}

std::int64_t WithSign(bool negative, std::uint64_t magnitude) {
  if (magnitude > std::uint64_t{std::numeric_limits<std::int64_t>::max()}) {
    return negative ? std::numeric_limits<std::int64_t>::min()
                    : std::numeric_limits<std::int64_t>::max();
  }
  auto value = static_cast<std::int64_t>(magnitude);
  return negative ? -value : value;
}

}  // namespace

Real40 Real40::Round(bool negative, int exponent, Uint128 magnitude,
                     bool sticky) {
  if (magnitude == 0) return Real40();
  const int length = BitLength(magnitude);
  std::uint64_t bits;
  if (length <= kSignificandBits) {
    assert(!sticky);
    bits = static_cast<std::uint64_t>(magnitude) << (kSignificandBits - length);
    exponent -= kSignificandBits - length;
  } else {
    int shift = length - kSignificandBits;
    auto kept = static_cast<std::uint64_t>(magnitude >> shift);
    const Uint128 rest = magnitude - (Uint128{kept} << shift);
    const Uint128 half = Uint128{1} << (shift - 1);
    bool odd = (kept & 1) != 0;
    if (rest > half || (rest == half && (sticky || odd))) ++kept;
    if (kept == kSignificandLimit) {
      kept >>= 1;
      ++shift;
    }
    bits = kept;
    exponent += shift;
  }
  Real40 result;
  if (exponent < kMinExponent) return result;
  result.negative_ = negative;
  if (exponent > kMaxExponent) {
    result.exponent_ = kMaxExponent;
    result.significand_ = kLargestSignificand;
  } else {
    result.exponent_ = exponent;
    result.significand_ = bits;
  }
  return result;
}

Real40 Real40::FromInt(std::int64_t whole) {
  std::uint64_t magnitude = whole < 0 ? 0 - static_cast<std::uint64_t>(whole)
                                      : static_cast<std::uint64_t>(whole);
  return Round(whole < 0, 0, magnitude, false);
}

Real40 Real40::FromRatio(std::uint64_t num, std::uint64_t den) {
  assert(den > 0);
  if (num == 0 || den == 0) return Real40();
  // Shifting the numerator to 127 bits leaves a quotient of at least 63 bits,
  // so the remainder only ever decides below the rounding bit.
  int shift = 127 - BitLength(num);
  Uint128 scaled = Uint128{num} << shift;
  return Round(false, -shift, scaled / den, scaled % den != 0);
}

Real40 operator+(Real40 a, Real40 b) {
  if (a.IsZero()) return b;
  if (b.IsZero()) return a;
  if (a.exponent_ < b.exponent_ ||
      (a.exponent_ == b.exponent_ && a.significand_ < b.significand_)) {
    Real40 larger = b;
    b = a;
    a = larger;
  }
  // Now |a| >= |b|. Both go into one frame whose unit is 2^(a.exponent_ -
  // kSumHeadroom); what of b falls below that unit becomes the sticky bit.
  int distance = a.exponent_ - b.exponent_;
  Uint128 big = Uint128{a.significand_} << kSumHeadroom;
  Uint128 small = 0;
  bool sticky = false;
  if (distance <= kSumHeadroom) {
    small = Uint128{b.significand_} << (kSumHeadroom - distance);
  } else if (distance - kSumHeadroom < 64) {
    int drop = distance - kSumHeadroom;
    small = b.significand_ >> drop;
    sticky = (b.significand_ & ((std::uint64_t{1} << drop) - 1)) != 0;
  } else {
    sticky = true;
  }
  int exponent = a.exponent_ - kSumHeadroom;
  if (a.negative_ == b.negative_) {
    return Real40::Round(a.negative_, exponent, big + small, sticky);
  }
  // big - small - s lies strictly between big - small - 1 and big - small.
  Uint128 difference = big - small - (sticky ? 1 : 0);
  return Real40::Round(a.negative_, exponent, difference, sticky);
}

Real40 operator-(Real40 a, Real40 b) {
  if (b.IsZero()) return a;
  b.negative_ = !b.negative_;
  return a + b;
}

Real40 operator*(Real40 a, Real40 b) {
  if (a.IsZero() || b.IsZero()) return Real40();
  Uint128 product = Uint128{a.significand_} * b.significand_;
  return Real40::Round(a.negative_ != b.negative_, a.exponent_ + b.exponent_,
                       product, false);
}

Real40 operator/(Real40 a, Real40 b) {
  assert(!b.IsZero());
  if (a.IsZero() || b.IsZero()) return Real40();
  // A 104-bit dividend over a 40-bit divisor gives a quotient of at least 64
  // bits; a non-zero remainder only ever decides below the rounding bit.
  Uint128 dividend = Uint128{a.significand_} << 64;
  return Real40::Round(
      a.negative_ != b.negative_, a.exponent_ - b.exponent_ - 64,
      dividend / b.significand_, dividend % b.significand_ != 0);
}

std::uint64_t Real40::MagnitudeKey() const {
  if (IsZero()) return 0;
  auto biased = static_cast<std::uint64_t>(exponent_ - kMinExponent + 1);
  return biased << kSignificandBits | significand_;
}

std::uint64_t Real40::Key() const {
  // The magnitude key needs 48 bits, 8 of exponent and 40 of significand, so
  // the sign fits above it.
  return (negative_ ? std::uint64_t{1} << 63 : 0) | MagnitudeKey();
}

bool operator<(Real40 a, Real40 b) {
  if (a.negative_ != b.negative_) return a.negative_;
  return a.negative_ ? a.MagnitudeKey() > b.MagnitudeKey()
                     : a.MagnitudeKey() < b.MagnitudeKey();
}

Real40 Real40::Abs() const {
  Real40 result = *this;
  result.negative_ = false;
  return result;
}

Real40 Real40::Truncate() const {
  if (IsZero() || exponent_ >= 0) return *this;
  if (exponent_ <= -kSignificandBits) return Real40();
  // At most 39 low bits go, so the leading bit stays and the value stays
  // normalised.
  int drop = -exponent_;
  Real40 result = *this;
  result.significand_ = (significand_ >> drop) << drop;
  return result;
}

std::int64_t Real40::ToInt() const {
  if (IsZero()) return 0;
  if (exponent_ >= kFirstSaturatingExponent) {
    return WithSign(negative_, std::numeric_limits<std::uint64_t>::max());
  }
  if (exponent_ >= 0) return WithSign(negative_, significand_ << exponent_);
  if (exponent_ <= -kSignificandBits) return 0;
  return WithSign(negative_, significand_ >> -exponent_);
}

std::int64_t Nearest(Real40 x) {
  if (x.exponent_ >= 0) return x.ToInt();
  int drop = -x.exponent_;
  // Below 2^(40 - drop) <= 1/2 when more than 40 bits go.
  if (drop > kSignificandBits) return 0;
  std::uint64_t half = std::uint64_t{1} << (drop - 1);
  return WithSign(x.negative_, (x.significand_ + half) >> drop);
}

}  // namespace rcpcnv
