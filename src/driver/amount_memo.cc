/*
 * Remembers how amounts are read and shown. Reading goes through a parse cache; showing formats
 * the amount, parses the resulting column back and records whether it is a number and how far it
 * strays from the amount. Shown results sit in a table with one slot per hash, where a new key
 * simply replaces the old one.
 */
#include "driver/amount_memo.h"

#include <bit>
#include <cassert>
#include <charconv>
#include <system_error>

namespace rcpcnv {
namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The value an ingredient line shows in its quantity column, or false for
// " +++++ ".
bool ShownValue(const QuantityText& column, Quantity* value) {
  std::string_view text = Trim(column.view());
  std::int64_t whole = 0;
  std::uint64_t numerator = 0;
  std::uint64_t denominator = 1;
  const std::size_t slash = text.find('/');
  std::string_view whole_digits = text;
  if (slash != std::string_view::npos) {
    // "1 1/2" splits at the blank into whole 1 and ratio 1/2; "3/4" has no blank, so its whole
    // part stays 0. Without a slash, "12" is all whole and the ratio stays 0/1.
    const std::size_t blank = text.find(' ');
    whole_digits = blank == std::string_view::npos ? std::string_view()
                                                   : text.substr(0, blank);
    const std::size_t from = blank == std::string_view::npos ? 0 : blank + 1;
    const std::string_view num = text.substr(from, slash - from);
    const std::string_view den = text.substr(slash + 1);
    if (std::from_chars(num.data(), num.data() + num.size(), numerator).ec !=
            std::errc() ||
        std::from_chars(den.data(), den.data() + den.size(), denominator).ec !=
            std::errc() ||
        denominator == 0) {
      return false;
    }
  }
  if (!whole_digits.empty() &&
      std::from_chars(whole_digits.data(),
                      whole_digits.data() + whole_digits.size(), whole)
              .ec != std::errc()) {
    // The plus signs end here, as from_chars accepts no leading "+"; *value is then left unset.
    return false;
  }
  *value =
      Quantity::FromInt(whole) + Quantity::FromRatio(numerator, denominator);
  return true;
}

// True when `shown` lies more than 5% away from `typed`. REQUIRES: typed is
// not zero.
bool FarFrom(Quantity shown, Quantity typed) {
  // Multiplying avoids a division: typed 10 and shown 10.5 give 0.5 * 20 = 10, not above 10, so
  // exactly 5% is not far.
  return (shown - typed).Abs() * Quantity::FromInt(20) > typed.Abs();
}

// Fibonacci hashing: the bits of `key` mixed by one multiplication, the
// slot taken from the top ones.
template <std::size_t kSlots>
std::size_t SlotOf(std::uint64_t key) {
  static_assert(std::has_single_bit(kSlots));
  constexpr int kSlotBits = std::countr_zero(kSlots);
  // With 1024 slots the shift is 54, leaving ten bits: 0 to 1023.
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >>
                                  (64 - kSlotBits));
}

}  // namespace

Quantity AmountMemo::Read(std::string_view text, bool* unreadable) {
  assert(text.size() <= QuantityParseCache::kLongestText);
  return read_.Parse(QuantityParseCache::Text(text), unreadable);
}

const AmountMemo::Shown& AmountMemo::Show(Quantity amount) {
  const std::uint64_t key = amount.Key();
  ShownSlot& slot = shown_[SlotOf<kSlots>(key)];
  // The flag tells an empty slot from one holding key 0.
  if (!slot.used || slot.key != key) {
    slot.used = true;
    slot.key = key;
    slot.shown.column = FormatQuantity(amount);
    Quantity value;
    slot.shown.in_range = ShownValue(slot.shown.column, &value);
    // The order matters: value is set only when in range, and FarFrom needs a nonzero amount.
    slot.shown.far =
        slot.shown.in_range && !amount.IsZero() && FarFrom(value, amount);
  }
  return slot.shown;
}

}  // namespace rcpcnv
