/*
 * Checks Real40 in two ways: against hand-worked values at the edges of rounding, and against a
 * slower exact reference over many operand pairs. The reference helpers turn values into integers,
 * form the sum or product exactly in 128 bits, and leave all rounding to ReferenceRound, which
 * also divides. Results are compared as doubles, which loses nothing because 40 significant bits
 * fit in a double's 53. The other tests cover sums of far-apart operands, rounding to whole
 * numbers, ordering and keys, the single form of zero and both ends of the exponent range.
 */
#include "common/real40.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "common/real40_testing.h"

namespace rcpcnv {
namespace {

// A significand lies in [kTwo39, kTwo40), so kTwo40 - 1 uses all 40 bits and kTwo40 + 1 is the
// first whole number the type cannot hold.
constexpr std::uint64_t kTwo39 = std::uint64_t{1} << 39;
constexpr std::uint64_t kTwo40 = std::uint64_t{1} << 40;

// The exact value (negative ? -1 : 1) * num / den * 2^scale rounded to 40
// significant bits, ties to even, as a double. It reads the quotient one bit
// at a time, so it shares no code or method with Real40's own rounding.
// REQUIRES: den > 0, den < 2^126.
double ReferenceRound(bool negative, Uint128 num, Uint128 den, int scale) {
  Uint128 whole = num / den;
  Uint128 rest = num % den;
  std::uint64_t significand = 0;
  // Counts bits from the leading 1 on: the first 40 build the significand, the 41st is the
  // rounding bit, and later ones only tell whether anything is left below it.
  int taken = 0;
  int last_weight = 0;
  bool round_bit = false;
  bool sticky = false;
  auto take = [&](bool bit, int weight) {
    if (taken == 0 && !bit) return;
    if (taken < 40) {
      significand = significand * 2 + (bit ? 1 : 0);
      // Ends as the weight of the 40th bit, so the result is significand * 2^last_weight. For 1/3
      // the leading 1 has weight -2 and the last bit kept has weight -41.
      last_weight = weight;
    } else if (taken == 40) {
      round_bit = bit;
    } else {
      sticky = sticky || bit;
    }
    ++taken;
  };
  for (int weight = 127; weight >= 0; --weight) {
    take(((whole >> weight) & 1) != 0, weight);
  }
  // Long division, one quotient bit a turn, until 42 bits are taken; a remainder still left then
  // counts as sticky. The bound on the weight ends the loop for a zero numerator, which never
  // yields a leading 1.
  for (int weight = -1; taken <= 41 && weight > -400; --weight) {
    // The remainder is below den, itself below 2^126, so doubling it cannot overflow 128 bits.
    rest *= 2;
    bool bit = rest >= den;
    if (bit) rest -= den;
    take(bit, weight);
  }
  sticky = sticky || rest != 0;
  if (taken == 0) return 0.0;
  // For 1/3 the kept bits are 733007751850, the rounding bit is 1 and a remainder is left, giving
  // 733007751851. A carry to 2^40 needs no renormalising, since a double holds that exactly too.
  if (round_bit && (sticky || (significand & 1) != 0)) ++significand;
  double magnitude =
      std::ldexp(static_cast<double>(significand), last_weight + scale);
  return negative ? -magnitude : magnitude;
}

// A value as (negative ? -1 : 1) * significand * 2^exponent, read back
// through ToDouble(); fails the test if it needs more than 40 bits.
struct Parts {
  bool negative = false;
  std::uint64_t significand = 0;
  int exponent = 0;
};

Parts Decompose(Real40 value) {
  Parts parts;
  double d = ToDouble(value);
  // Zero has no leading bit to scale by, so it keeps the defaults; ReferenceSum recognises it by
  // its significand.
  if (d == 0.0) return parts;
  parts.negative = d < 0;
  int exponent = 0;
  // frexp gives a fraction in [1/2, 1), so scaling by 2^40 puts the significand in [2^39, 2^40),
  // as Real40 holds it: 1.0 is 0.5 * 2^1 and becomes 2^39 * 2^-39.
  double fraction = std::frexp(std::fabs(d), &exponent);
  double scaled = std::ldexp(fraction, 40);
  EXPECT_EQ(scaled, std::floor(scaled)) << d << " has more than 40 bits";
  parts.significand = static_cast<std::uint64_t>(scaled);
  parts.exponent = exponent - 40;
  return parts;
}

// The exactly rounded sum; exponents of the operands may differ by up to 80.
double ReferenceSum(Real40 a, Real40 b) {
  Parts x = Decompose(a);
  Parts y = Decompose(b);
  // A zero's exponent of 0 is no real scale and could push the shifts below past 128 bits, so
  // zeros are answered first.
  if (x.significand == 0) return ToDouble(b);
  if (y.significand == 0) return ToDouble(a);
  // Both operands are put over the lower exponent, which keeps all their bits: 40 bits shifted by
  // at most 80 take 120, and a carry one more.
  int low = std::min(x.exponent, y.exponent);
  Uint128 big = Uint128{x.significand} << (x.exponent - low);
  Uint128 small = Uint128{y.significand} << (y.exponent - low);
  if (x.negative == y.negative) {
    return ReferenceRound(x.negative, big + small, 1, low);
  }
  // Taking the smaller magnitude from the larger avoids wrapping below zero, and the larger one
  // gives the sign. Equal magnitudes give 0, which ReferenceRound returns without a sign.
  if (big >= small) return ReferenceRound(x.negative, big - small, 1, low);
  return ReferenceRound(y.negative, small - big, 1, low);
}

double ReferenceProduct(Real40 a, Real40 b) {
  Parts x = Decompose(a);
  Parts y = Decompose(b);
  // Two 40-bit significands multiply to at most 80 bits, so the product is exact before its one
  // rounding.
  return ReferenceRound(x.negative != y.negative,
                        Uint128{x.significand} * y.significand, 1,
                        x.exponent + y.exponent);
}

double ReferenceQuotient(Real40 a, Real40 b) {
  Parts x = Decompose(a);
  Parts y = Decompose(b);
  // Only the significands are divided; the exponents go into the scale. REQUIRES: b is not zero.
  return ReferenceRound(x.negative != y.negative, x.significand, y.significand,
                        x.exponent - y.exponent);
}

// 2^n, held exactly. REQUIRES: -63 <= n <= 62, the shifts the integers allow; the tests build
// smaller powers as products.
Real40 Power2(int n) {
  return n >= 0 ? Real40::FromInt(std::int64_t{1} << n)
                : Real40::FromRatio(1, std::uint64_t{1} << -n);
}

// Between 2^40 and 2^41 the type holds only even numbers, so an odd one is a tie. 2^40 + 1 lies
// between significands 2^39 and 2^39 + 1 and goes down to the even one; 2^40 + 3 goes up to 2^40 +
// 4. From 2^41 the step is 4, so 1 and 3 past it are not ties.
TEST(Real40Test, FromIntRoundsTiesToEven) {
  struct Case {
    std::int64_t whole;
    double expected;
  } cases[] = {
      {0, 0.0},
      {1, 1.0},
      {-7, -7.0},
      {static_cast<std::int64_t>(kTwo40 - 1), 1099511627775.0},
      {static_cast<std::int64_t>(kTwo40 + 1), 1099511627776.0},  // tie, even
      {static_cast<std::int64_t>(kTwo40 + 3), 1099511627780.0},  // tie, odd
      {static_cast<std::int64_t>(2 * kTwo40 + 1), 2199023255552.0},  // below
      {static_cast<std::int64_t>(2 * kTwo40 + 3), 2199023255556.0},  // above
      {-static_cast<std::int64_t>(kTwo40 + 3), -1099511627780.0},
      {std::numeric_limits<std::int64_t>::max(), 9223372036854775808.0},
      {std::numeric_limits<std::int64_t>::min(), -9223372036854775808.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.whole);
    EXPECT_EQ(ToDouble(Real40::FromInt(c.whole)), c.expected);
  }
}

// Most inexact results are given as a whole significand scaled by ldexp, which shows the 40 bits
// expected. 285/1000, for one, is 626721627832.32 * 2^-41 before rounding.
TEST(Real40Test, FromRatioRoundsTheExactRatioOnce) {
  struct Case {
    std::uint64_t num, den;
    double expected;
  } cases[] = {
      // 2^41 / 3 = 733007751850 rest 2: above the half, up.
      {1, 3, std::ldexp(733007751851.0, -41)},
      {2, 3, std::ldexp(733007751851.0, -40)},
      // 2^42 / 5 = 879609302220 rest 4: above the half, up.
      {1, 5, std::ldexp(879609302221.0, -42)},
      // 2^42 / 7 = 628292358729 rest 1: below the half, down.
      {1, 7, std::ldexp(628292358729.0, -42)},
      {285, 1000, std::ldexp(626721627832.0, -41)},
      {36, 1000, std::ldexp(633318697599.0, -44)},
      // The quotient's bits below the rounding bit are 100...0 with a
      // remainder left: the remainder alone takes it above the half.
      {550292685311, 1073741825, std::ldexp(550292684799.0, -30)},
      {25, 100, 0.25},
      {0, 9, 0.0},
      {std::numeric_limits<std::uint64_t>::max(), 1, 18446744073709551616.0},
      {std::numeric_limits<std::uint64_t>::max(),
       std::numeric_limits<std::uint64_t>::max(), 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.num << "/" << c.den);
    EXPECT_EQ(ToDouble(Real40::FromRatio(c.num, c.den)), c.expected);
  }
}

TEST(Real40Test, FromRatioMatchesBitByBitDivision) {
  for (std::uint64_t num = 0; num <= 300; ++num) {
    for (std::uint64_t den = 1; den <= 300; ++den) {
      ASSERT_EQ(ToDouble(Real40::FromRatio(num, den)),
                ReferenceRound(false, num, den, 0))
          << num << "/" << den;
    }
  }
  // Numbers around the 40-bit edge and up to the 64-bit limit, each used as numerator and
  // denominator, so quotients fall far below and far above 1 and equal pairs must give exactly 1.
  const std::uint64_t kLarge[] = {
      kTwo40 - 1,
      kTwo40 + 1,
      3 * kTwo40 + 5,
      1000000007,
      99999,
      std::uint64_t{1} << 63,
      (kTwo40 + 1) << 20,
      0xFFFFFFFFFFFFFFFF,
      0xFFFFFFFFFFFFFFFE,
      12345678901234567,
      (std::uint64_t{1} << 62) + 1,
  };
  for (std::uint64_t num : kLarge) {
    for (std::uint64_t den : kLarge) {
      ASSERT_EQ(ToDouble(Real40::FromRatio(num, den)),
                ReferenceRound(false, num, den, 0))
          << num << "/" << den;
    }
  }
}

// Hand-worked cases for each way a result can fall between two values.
TEST(Real40Test, ArithmeticRoundsExactResults) {
  const Real40 two40 = Real40::FromInt(static_cast<std::int64_t>(kTwo40));
  const Real40 one = Real40::FromInt(1);
  const Real40 half = Real40::FromRatio(1, 2);
  // 1 + 2^-39 and 1/2 + 2^-30, both held exactly.
  const Real40 one_and_bit = Real40::FromRatio(kTwo39 + 1, kTwo39);
  // 2^40 - 1/2 lies midway between 2^40 - 1, whose significand is odd, and 2^40, whose significand
  // 2^39 is even, so it rounds to 2^40. The extra 2^-30 here takes the same difference past the
  // tie, down to 2^40 - 1.
  const Real40 half_and_bit =
      Real40::FromRatio((std::uint64_t{1} << 29) + 1, std::uint64_t{1} << 30);
  struct Case {
    const char* what;
    Real40 result;
    double expected;
  } cases[] = {
      // Above 2^40 the spacing is 2, below it 1.
      {"sum tie, even stays", two40 + one, 1099511627776.0},
      {"sum tie, odd goes up",
       Real40::FromInt(static_cast<std::int64_t>(kTwo40 + 2)) + one,
       1099511627780.0},
      {"sum just above a tie", two40 + one_and_bit, 1099511627778.0},
      {"difference tie, even wins", two40 - half, 1099511627776.0},
      {"difference just past a tie", two40 - half_and_bit, 1099511627775.0},
      {"difference tie below 2^40", two40 - Real40::FromRatio(3, 2),
       1099511627774.0},
      {"cancellation is exact", one_and_bit - one, std::ldexp(1.0, -39)},
      {"negative sum", Real40::FromInt(-3) + Real40::FromRatio(1, 4), -2.75},
      // (2^39 + 1) * 3 = 3 * 2^39 + 3 has 41 bits: a tie.
      {"product tie, odd goes up",
       Real40::FromInt(static_cast<std::int64_t>(kTwo39 + 1)) *
           Real40::FromInt(3),
       1649267441668.0},
      {"product tie, even stays",
       Real40::FromInt(static_cast<std::int64_t>(kTwo39 + 3)) *
           Real40::FromInt(3),
       1649267441672.0},
      // (2^40 - 1)^2 = (2^40 - 2) * 2^40 + 1.
      {"product rest below half",
       Real40::FromInt(static_cast<std::int64_t>(kTwo40 - 1)) *
           Real40::FromInt(static_cast<std::int64_t>(kTwo40 - 1)),
       std::ldexp(1099511627774.0, 40)},
      {"product sign", Real40::FromInt(-3) * Real40::FromRatio(1, 2), -1.5},
      {"quotient rest above half", one / Real40::FromInt(3),
       std::ldexp(733007751851.0, -41)},
      {"quotient rest below half", one / Real40::FromInt(7),
       std::ldexp(628292358729.0, -42)},
      {"quotient sign", Real40::FromInt(3) / Real40::FromInt(-4), -0.75},
      {"quotient remainder past a tie",
       Real40::FromInt(550292685311) / Real40::FromInt(1073741825),
       std::ldexp(550292684799.0, -30)},
      {"exact quotient", Real40::FromInt(1) / Real40::FromRatio(1, 2), 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ToDouble(c.result), c.expected);
  }
}

TEST(Real40Test, ArithmeticMatchesExactReference) {
  std::vector<Real40> values;
  const std::uint64_t kNums[] = {1, 2, 3, 5, 7, 11, 285, 999, 12345, 99999};
  const std::uint64_t kDens[] = {1, 3, 8, 10, 40, 100, 1000, 7, 10000};
  for (std::uint64_t num : kNums) {
    for (std::uint64_t den : kDens) {
      values.push_back(Real40::FromRatio(num, den));
    }
  }
  values.push_back(Real40::FromInt(static_cast<std::int64_t>(kTwo40 - 1)));
  values.push_back(Real40::FromInt(static_cast<std::int64_t>(kTwo40)));
  values.push_back(Real40::FromRatio(kTwo40 - 1, kTwo40));
  values.push_back(Real40::FromRatio(kTwo39 + 1, kTwo39));
  // 2^-40 has exponent -79 and 2^40 has exponent 1: a difference of 80, the widest ReferenceSum is
  // meant for.
  values.push_back(Power2(-40));
  // The significand is all ones. Added to 2^40, whose exponent is 79 higher, its low 15 bits fall
  // below the sum's unit and count only through the sticky bit.
  values.push_back(Real40::FromRatio(kTwo40 - 1, kTwo40) * Power2(-38));
  // Taken before the loop, which appends to the same vector and would otherwise not end. The 96
  // values gain exact negatives, and none is zero, so each can be a divisor below.
  std::size_t count = values.size();
  for (std::size_t i = 0; i < count; ++i)
    values.push_back(Real40() - values[i]);

  for (Real40 a : values) {
    for (Real40 b : values) {
      SCOPED_TRACE(::testing::Message()
                   << ToDouble(a) << " and " << ToDouble(b));
      ASSERT_EQ(ToDouble(a + b), ReferenceSum(a, b));
      ASSERT_EQ(ToDouble(a - b), ReferenceSum(a, Real40() - b));
      ASSERT_EQ(ToDouble(a * b), ReferenceProduct(a, b));
      ASSERT_EQ(ToDouble(a / b), ReferenceQuotient(a, b));
    }
  }
}

// When the exponents differ by more than the sum's 64 bits of headroom, the
// smaller operand only counts as a sticky bit.
TEST(Real40Test, FarSmallerOperandDoesNotMoveTheSum) {
  const Real40 bigs[] = {
      Real40::FromInt(static_cast<std::int64_t>(kTwo40)),  // a power of 2
      Real40::FromInt(static_cast<std::int64_t>(kTwo40 - 1)),
      Real40::FromRatio(1, 3),
  };
  // These are 2^-90 and a third of 2^-124. Against 1/3 the exponents differ by 88 and 124, so
  // operator+ shifts bits out; against 2^40 they differ by 130 and 166, and it keeps nothing but
  // the sticky bit.
  const Real40 tinies[] = {Power2(-30) * Power2(-30) * Power2(-30),
                           Real40::FromRatio(1, 3) * Power2(-62) * Power2(-62)};
  for (Real40 big : bigs) {
    for (Real40 tiny : tinies) {
      SCOPED_TRACE(::testing::Message()
                   << ToDouble(big) << " and " << ToDouble(tiny));
      EXPECT_EQ(big + tiny, big);
      EXPECT_EQ(tiny + big, big);
      // For 2^40 the exact difference lies just under a power of two, so its leading bits are all
      // ones and rounding up must carry back to 2^40.
      EXPECT_EQ(big - tiny, big);
      EXPECT_EQ(tiny - big, Real40() - big);
    }
  }
}

TEST(Real40Test, HalfHundredthsRoundAsTheTypeHoldsThem) {
  // 0.285 and 1 + 11/40 are held a little above the half-hundredth (a double
  // holds both a little below it).
  const Real40 hundred = Real40::FromInt(100);
  // 0.285 is held as 626721627832 * 2^-41. A hundred times that is midway between 28.5 and the
  // value just below it; the tie goes to the even significand, 28.5, and Nearest takes that half
  // up to 29.
  EXPECT_EQ(Nearest(Real40::FromRatio(285, 1000) * hundred), 29);
  EXPECT_EQ(Nearest((Real40::FromInt(1) + Real40::FromRatio(11, 40)) * hundred),
            128);
  // 12.5 is exact here, so this checks Nearest's own half, away from zero.
  EXPECT_EQ(Nearest(Real40::FromRatio(125, 1000) * hundred), 13);
}

TEST(Real40Test, NearestTruncateAndToInt) {
  // Halves part the two roundings: -12.5 gives -13 as nearest and -12 as whole part. 1 - 2^-40 has
  // exponent -40, the lowest at which Nearest still shifts: (2^40 - 1 + 2^39) >> 40 is 1.
  struct Case {
    Real40 value;
    std::int64_t nearest;
    std::int64_t whole;
  } cases[] = {
      {Real40(), 0, 0},
      {Real40::FromRatio(1, 2), 1, 0},
      {Real40() - Real40::FromRatio(1, 2), -1, 0},
      {Real40::FromRatio(25, 2), 13, 12},
      {Real40::FromInt(-25) / Real40::FromInt(2), -13, -12},
      {Real40::FromRatio(24999999, 10000000), 2, 2},
      {Real40::FromRatio(49999, 100000), 0, 0},
      {Real40::FromRatio(kTwo40 - 1, kTwo40), 1, 0},
      {Power2(-41), 0, 0},
      {Power2(-40), 0, 0},
      // 2^39 - 1/2 and 2^38 + 1/2 use all 40 bits.
      {Real40::FromRatio(kTwo40 - 1, 2), static_cast<std::int64_t>(kTwo39),
       static_cast<std::int64_t>(kTwo39 - 1)},
      {Real40::FromRatio(kTwo39 + 1, 2),
       static_cast<std::int64_t>(kTwo39 / 2 + 1),
       static_cast<std::int64_t>(kTwo39 / 2)},
      {Real40::FromInt(-7), -7, -7},
      {Real40::FromInt(500000), 500000, 500000},
      {Real40::FromInt(std::int64_t{1} << 62), std::int64_t{1} << 62,
       std::int64_t{1} << 62},
      {Real40::FromInt(std::numeric_limits<std::int64_t>::min()),
       std::numeric_limits<std::int64_t>::min(),
       std::numeric_limits<std::int64_t>::min()},
      // 2^63 does not fit: both saturate.
      {Real40::FromInt(std::numeric_limits<std::int64_t>::max()),
       std::numeric_limits<std::int64_t>::max(),
       std::numeric_limits<std::int64_t>::max()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToDouble(c.value));
    EXPECT_EQ(Nearest(c.value), c.nearest);
    EXPECT_EQ(c.value.ToInt(), c.whole);
    // Truncate does not saturate: for 2^63 it returns the value itself, which still matches
    // because FromInt rounds the largest std::int64_t up to 2^63.
    EXPECT_EQ(c.value.Truncate(), Real40::FromInt(c.whole));
  }
}

TEST(Real40Test, ComparisonsFollowTheValues) {
  // Strictly ascending, so the indexes give the expected answer for each pair. 1 - 2^-40, 1 and 1
  // + 2^-39 are neighbours; the first has the largest significand but a lower exponent, so
  // comparing significands first would fail.
  const Real40 ascending[] = {
      Real40::FromInt(-500000),
      Real40::FromInt(-1),
      Real40() - Real40::FromRatio(kTwo40 - 1, kTwo40),
      Real40() - Real40::FromRatio(1, 3),
      Real40() - (Power2(-50) * Power2(-50)),
      Real40(),
      (Power2(-50) * Power2(-50)),
      Real40::FromRatio(36, 1000),
      Real40::FromRatio(1, 3),
      Real40::FromRatio(kTwo40 - 1, kTwo40),
      Real40::FromInt(1),
      Real40::FromRatio(kTwo39 + 1, kTwo39),
      Real40::FromInt(2),
      Real40::FromInt(500000),
      Real40::FromInt(static_cast<std::int64_t>(kTwo40)),
  };
  constexpr std::size_t kCount = std::size(ascending);
  for (std::size_t i = 0; i < kCount; ++i) {
    for (std::size_t j = 0; j < kCount; ++j) {
      SCOPED_TRACE(::testing::Message() << ToDouble(ascending[i]) << " vs "
                                        << ToDouble(ascending[j]));
      EXPECT_EQ(ascending[i] < ascending[j], i < j);
      EXPECT_EQ(ascending[i] > ascending[j], i > j);
      EXPECT_EQ(ascending[i] == ascending[j], i == j);
      // Keys are checked for equality alone: the sign is their top bit, so negative values have
      // larger keys than positive ones.
      EXPECT_EQ(ascending[i].Key() == ascending[j].Key(), i == j);
    }
  }
}

TEST(Real40Test, ZeroHasNoSign) {
  const Real40 third = Real40::FromRatio(1, 3);
  // These reach zero by cancellation, a zero operand, truncation and conversion. Equality and
  // Key() go by the members, so a leftover sign or exponent would make a zero differ from
  // Real40().
  const Real40 zeros[] = {third - third,
                          Real40::FromInt(-2) + Real40::FromInt(2),
                          Real40::FromInt(-2) * Real40(),
                          Real40() / Real40::FromInt(-3),
                          (Real40() - third).Truncate(),
                          Real40::FromInt(0)};
  for (Real40 zero : zeros) {
    EXPECT_TRUE(zero.IsZero());
    EXPECT_EQ(zero, Real40());
    EXPECT_EQ(zero.Key(), Real40().Key());
    EXPECT_FALSE(zero < Real40());
    EXPECT_FALSE(Real40() < zero);
  }
  EXPECT_EQ((Real40() - third).Abs(), third);
}

TEST(Real40Test, SaturatesAndFlushesOutsideExponentRange) {
  // 87 is the largest exponent held, so this is just under 2^127.
  const double largest = std::ldexp(static_cast<double>(kTwo40 - 1), 87);
  Real40 big = Real40::FromInt(std::int64_t{1} << 62);
  // The second squaring, 2^248, already saturates; the later ones check that the largest value
  // squared stays there.
  for (int i = 0; i < 6; ++i) big = big * big;
  EXPECT_EQ(ToDouble(big), largest);
  EXPECT_EQ(
      ToDouble(Real40::FromInt(1) / Power2(-60) / Power2(-60) / Power2(-60)),
      largest);
  EXPECT_EQ(ToDouble(Real40::FromInt(-3) * big), -largest);
  EXPECT_EQ(big.ToInt(), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(Nearest(Real40() - big), std::numeric_limits<std::int64_t>::min());

  // 2^-120 is still in range, but its square, 2^-240, is not and becomes zero.
  Real40 tiny = Power2(-60) * Power2(-60);
  EXPECT_EQ(ToDouble(tiny), std::ldexp(1.0, -120));
  EXPECT_TRUE((tiny * tiny).IsZero());
  EXPECT_TRUE((tiny / big).IsZero());
  EXPECT_EQ(tiny + Real40::FromInt(1), Real40::FromInt(1));
}

}  // namespace
}  // namespace rcpcnv
