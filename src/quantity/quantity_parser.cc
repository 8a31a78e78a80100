#include "quantity/quantity_parser.h"

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>

#include "common/bounded_text.h"

namespace rcpcnv {
namespace {

// Only the first five characters of a whole part, numerator or denominator
// count; the sixth and later ones are dropped as they are read.
constexpr std::size_t kGroupCapacity = 5;
using GroupText = BoundedText<kGroupCapacity>;

// The divisor for the digits after the "." of a group; a group of five
// characters has at most four of them.
constexpr std::array<std::uint64_t, kGroupCapacity> kPowersOfTen = {
    1, 10, 100, 1000, 10000};

// The groups of one text and how its scan ended.
struct Groups {
  GroupText whole;
  GroupText numerator;
  GroupText denominator;
  bool slash_seen = false;
  bool bad_character = false;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view StripBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The forms that are refused before the scan. REQUIRES: text not empty.
bool HasMisplacedDashOrSlash(std::string_view text) {
  constexpr auto kNone = std::string_view::npos;
  return text.find("-/") != kNone || text.find("/-") != kNone ||
         (text.find('-') != kNone && text.find('/') == kNone) ||
         text.front() == '-' || text.front() == '/';
}

// Cuts the stripped text into groups, stopping at the first bad character.
Groups ScanGroups(std::string_view text) {
  Groups groups;
  GroupText collected;
  bool whole_part_closed = false;
  for (char c : text) {
    if (IsDigit(c) || c == '.') {
      collected.Append(c);
    } else if (c == '/') {
      if (groups.slash_seen) {
        groups.bad_character = true;
      } else {
        groups.numerator = collected;
        collected.Clear();
        groups.slash_seen = true;
      }
    } else if (c == ' ' || c == '-') {
      if (groups.slash_seen || whole_part_closed) {
        groups.bad_character = true;
      } else {
        groups.whole = collected;
        collected.Clear();
        whole_part_closed = true;
      }
    } else {
      groups.bad_character = true;
    }
    if (groups.bad_character) return groups;
  }
  if (groups.slash_seen) {
    groups.denominator = collected;
  } else {
    groups.whole = collected;
  }
  return groups;
}

// A whole part such as .5 is read as 0.5; the added "0" pushes the last
// character out of a full group.
void AddLeadingZero(GroupText& whole) {
  if (whole.empty() || whole[0] != '.') return;
  GroupText with_zero("0");
  with_zero.Append(whole.view());
  whole = with_zero;
}

// The decimal number that the group spells, taken exactly and rounded once;
// 0 for an empty group or one with two or more ".".
Quantity GroupValue(const GroupText& group) {
  std::uint64_t digits = 0;
  std::size_t decimals = 0;
  bool dot_seen = false;
  for (char c : group.view()) {
    if (c == '.') {
      if (dot_seen) return Quantity();
      dot_seen = true;
    } else {
      digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
      if (dot_seen) ++decimals;
    }
  }
  assert(decimals < kPowersOfTen.size());
  return Quantity::FromRatio(digits, kPowersOfTen[decimals]);
}

}  // namespace

Quantity ParseQuantity(std::string_view text, bool* error) {
  *error = false;
  std::string_view stripped = StripBlanks(text);
  if (stripped.empty()) {
    *error = true;
    return Quantity();
  }
  if (HasMisplacedDashOrSlash(stripped)) {
    *error = true;
    return Quantity();
  }
  Groups groups = ScanGroups(stripped);
  if (groups.bad_character) {
    *error = true;
    return Quantity();
  }
  AddLeadingZero(groups.whole);
  Quantity whole = GroupValue(groups.whole);
  Quantity fraction;
  if (groups.slash_seen) {
    Quantity denominator = GroupValue(groups.denominator);
    if (denominator.IsZero()) {
      *error = true;
      return Quantity();
    }
    fraction = GroupValue(groups.numerator) / denominator;
  }
  return whole + fraction;
}

}  // namespace rcpcnv
