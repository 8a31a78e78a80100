#include "quantity/quantity_formatter.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace rcpcnv {
namespace {

// The work text is one character wider than the column, so that a mixed
// number too long for the column shows as such and falls back to its whole
// number.
constexpr std::size_t kWorkCapacity = 8;
using WorkText = BoundedText<kWorkCapacity>;
static_assert(kWorkCapacity == kQuantityWidth + 1);

constexpr std::string_view kOutOfRangeText = " +++++ ";
static_assert(kOutOfRangeText.size() == kQuantityWidth);

// The kitchen denominators in the order they are tried. Sixteenths are only
// offered below 1; a candidate that settles ends the search as soon as its
// fraction lies within the tolerance.
struct Candidate {
  std::int64_t denominator;
  bool below_one_only;
  bool settles;
};
constexpr std::array<Candidate, 5> kCandidates = {{
    {2, false, true},
    {3, false, true},
    {4, false, true},
    {8, false, true},
    {16, true, false},
}};

// The whole number and fraction shown, before the text is built.
struct KitchenFraction {
  std::int32_t whole = 0;
  Quantity fraction;  // 0 <= fraction < 1
  std::int64_t numerator = 0;
  std::int64_t denominator = 0;
};

// Both bounds belong to the range.
bool OutOfRange(Quantity q) {
  static const Quantity kLargest = Quantity::FromInt(500000);
  static const Quantity kSmallest = Quantity::FromRatio(36, 1000);
  return q > kLargest || q < kSmallest;
}

// Nearest(q * 100) / 100, in the real arithmetic.
Quantity ToHundredths(Quantity q) {
  static const Quantity kHundred = Quantity::FromInt(100);
  return Quantity::FromInt(Nearest(q * kHundred)) / kHundred;
}

// A fraction within the tolerance of 0 is dropped, and one within the
// tolerance of 1 is carried into the whole number.
void SnapFraction(Quantity tolerance, KitchenFraction& shown) {
  static const Quantity kOne = Quantity::FromInt(1);
  if (shown.fraction < tolerance) shown.fraction = Quantity();
  if (shown.fraction > kOne - tolerance) {
    ++shown.whole;
    shown.fraction = Quantity();
  }
}

// The first candidate whose fraction lies within the tolerance of `f`, or
// else the one with the smallest error, the earlier one on a tie.
std::int64_t ChooseDenominator(Quantity f, Quantity tolerance, bool below_one) {
  Quantity best_error = Quantity::FromInt(1);
  std::int64_t chosen = 0;
  for (const Candidate& candidate : kCandidates) {
    if (candidate.below_one_only && !below_one) continue;
    // best_error starts at 1, so this never ends the search before the
    // first candidate.
    if (best_error.IsZero()) break;
    Quantity d = Quantity::FromInt(candidate.denominator);
    Quantity approximation = Quantity::FromInt(Nearest(f * d)) / d;
    Quantity error = (f - approximation).Abs();
    if (error < best_error) {
      best_error = error;
      if (candidate.settles && best_error < tolerance) best_error = Quantity();
      chosen = candidate.denominator;
    }
  }
  return chosen;
}

// The plain decimal digits of `value`. REQUIRES: value >= 0.
WorkText DigitsOf(std::int64_t value) {
  std::array<char, 20> digits;
  std::size_t first = digits.size();
  do {
    digits[--first] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  return WorkText(
      std::string_view(digits.data() + first, digits.size() - first));
}

// The whole number, the fraction or both, right-aligned in the column; a
// mixed number too wide for the column shows its whole number alone.
QuantityText BuildText(const KitchenFraction& shown) {
  WorkText work;
  bool has_fraction = shown.fraction > Quantity();
  if (shown.whole > 0) work = DigitsOf(shown.whole);
  if (has_fraction) {
    if (shown.whole > 0) work.Append(' ');
    work.Append(DigitsOf(shown.numerator).view());
    work.Append('/');
    work.Append(DigitsOf(shown.denominator).view());
  }
  if (work.size() > kQuantityWidth) work = DigitsOf(shown.whole);
  QuantityText result;
  for (std::size_t i = work.size(); i < kQuantityWidth; ++i) result.Append(' ');
  result.Append(work.view());
  return result;
}

}  // namespace

QuantityText FormatQuantity(Quantity q) {
  static const Quantity kOne = Quantity::FromInt(1);
  static const Quantity kSixteenth = Quantity::FromRatio(1, 16);
  static const Quantity kEighth = Quantity::FromRatio(1, 8);
  static const Quantity kTwo = Quantity::FromInt(2);

  if (OutOfRange(q)) return QuantityText(kOutOfRangeText);
  Quantity x = ToHundredths(q);
  KitchenFraction shown;
  shown.whole = static_cast<std::int32_t>(x.ToInt());
  shown.fraction = x - x.Truncate();
  bool below_one = x < kOne;
  Quantity step = below_one ? kSixteenth : kEighth;
  Quantity tolerance = step / kTwo;
  SnapFraction(tolerance, shown);
  if (shown.fraction > Quantity()) {
    shown.denominator = ChooseDenominator(shown.fraction, tolerance, below_one);
    shown.numerator =
        Nearest(shown.fraction * Quantity::FromInt(shown.denominator));
  }
  return BuildText(shown);
}

}  // namespace rcpcnv
