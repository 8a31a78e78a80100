/*
 * Checks two-word arithmetic first against known products and the identity quotient * b + rest =
 * a, then, where the compiler has unsigned __int128, operation by operation against that type.
 * Both sweeps pair every operand of one shared list with every other and itself. Results are
 * mostly compared as fixed-width hex text, so a failure shows both words.
 */
#include "common/uint128.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace rcpcnv {
namespace {

using Two = TwoWordUint128;

constexpr std::uint64_t kAll = ~std::uint64_t{0};

// Operands at the edges of the words and their halves, and random ones of
// every length.
std::vector<Two> Operands() {
  std::vector<Two> operands;
  for (std::uint64_t word :
       {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{2},
        std::uint64_t{0xFFFFFFFF}, std::uint64_t{1} << 32,
        std::uint64_t{1} << 39, (std::uint64_t{1} << 40) - 1,
        std::uint64_t{1} << 63, kAll - 1, kAll}) {
    // Placing each word low, high, above an all-ones word and in both halves forces carries and
    // borrows across bit 64. Zero is among the results, so divisions must skip it.
    operands.emplace_back(0, word);
    operands.emplace_back(word, 0);
    operands.emplace_back(word, kAll);
    operands.emplace_back(word, word);
  }
  std::mt19937_64 random(20);
  for (int i = 0; i < 100; ++i) {
    const int length = static_cast<int>(random() % 128) + 1;
    // The shift leaves a value below 2^length, and the set lowest bit keeps it from being zero.
    operands.push_back((Two{random(), random()} >> (128 - length)) | 1);
  }
  return operands;
}

// Reads a two-word value with the 64-bit words alone, by a shift and casts.
std::string Hex(Two value) {
  char text[40];
  std::snprintf(text, sizeof text, "%016llx%016llx",
                static_cast<unsigned long long>(std::uint64_t(value >> 64)),
                static_cast<unsigned long long>(std::uint64_t(value)));
  return text;
}

TEST(TwoWordUint128Test, ProductOfWordsIsWhole) {
  // (2^64 - 1)^2 = 2^128 - 2^65 + 1.
  EXPECT_EQ(Hex(Two{kAll} * kAll), Hex(Two{kAll - 1, 1}));
  EXPECT_EQ(Hex(Two{0xFFFFFFFF} * 0x100000001),
            Hex(Two{0, 0xFFFFFFFFFFFFFFFF}));
  EXPECT_EQ(Hex(Two{std::uint64_t{1} << 63} * 2), Hex(Two{1, 0}));
  EXPECT_EQ(Hex(Two{1, 0} * Two{1, 0}), Hex(Two{0}));  // modulo 2^128
}

TEST(TwoWordUint128Test, QuotientAndRestRebuildTheDividend) {
  const std::vector<Two> operands = Operands();
  for (Two a : operands) {
    for (Two b : operands) {
      if (b == 0) continue;
      const Two quotient = a / b;
      const Two rest = a % b;
      // Without this bound, a quotient of 0 with a rest of a would also satisfy the identity
      // below.
      ASSERT_LT(rest, b) << Hex(a) << " % " << Hex(b);
      ASSERT_EQ(Hex(quotient * b + rest), Hex(a)) << Hex(a) << " / " << Hex(b);
    }
  }
}

#if defined(__SIZEOF_INT128__)
// Uint128 would not do here: under RCPCNV_PORTABLE it is TwoWordUint128, which would then be
// compared with itself.
__extension__ typedef unsigned __int128 Builtin;

Builtin ToBuiltin(Two value) {
  // Widened before the shift, since shifting a 64-bit word by 64 is undefined.
  return Builtin{std::uint64_t(value >> 64)} << 64 | std::uint64_t(value);
}

std::string Hex(Builtin value) {
  return Hex(Two{static_cast<std::uint64_t>(value >> 64),
                 static_cast<std::uint64_t>(value)});
}

TEST(TwoWordUint128Test, EveryOperationEqualsTheCompilersType) {
  const std::vector<Two> operands = Operands();
  for (Two a : operands) {
    const Builtin x = ToBuiltin(a);
    // Reaches the separate branches for 0, 1 to 63 and 64 to 127; a shift by 128 is undefined for
    // the built-in type.
    for (int shift = 0; shift < 128; ++shift) {
      ASSERT_EQ(Hex(a << shift), Hex(x << shift)) << Hex(a) << " << " << shift;
      ASSERT_EQ(Hex(a >> shift), Hex(x >> shift)) << Hex(a) << " >> " << shift;
    }
    for (Two b : operands) {
      const Builtin y = ToBuiltin(b);
      SCOPED_TRACE(Hex(a) + " and " + Hex(b));
      ASSERT_EQ(Hex(a + b), Hex(x + y));
      ASSERT_EQ(Hex(a - b), Hex(x - y));
      ASSERT_EQ(Hex(a * b), Hex(x * y));
      ASSERT_EQ(Hex(a & b), Hex(x & y));
      ASSERT_EQ(Hex(a | b), Hex(x | y));
      ASSERT_EQ(a < b, x < y);
      ASSERT_EQ(a == b, x == y);
      if (y != 0) {
        ASSERT_EQ(Hex(a / b), Hex(x / y));
        ASSERT_EQ(Hex(a % b), Hex(x % y));
      }
    }
  }
}
#endif

}  // namespace
}  // namespace rcpcnv
