#include "quantity/quantity_cache.h"

#include <bit>
#include <cstring>

#include "quantity/quantity_parser.h"

namespace rcpcnv {
namespace {

// Fibonacci hashing: the top bits of the product spread nearby keys, such
// as texts that differ in one digit, over the whole table.
std::size_t SlotOf(std::uint64_t key) {
  return static_cast<std::size_t>((key * 0x9e3779b97f4a7c15ULL) >>
                                  (64 - kQuantityCacheSlotBits));
}

// The bytes of `text`, byte i in bits 8i to 8i + 7, the unused ones zero.
// On a little-endian processor two loads that overlap where the text is
// shorter than both give the same bits as copying byte by byte, without the
// call to memcpy that a copy of a size known only at run time costs.
// REQUIRES: text.size() <= 8.
std::uint64_t KeyOf(std::string_view text) {
  const char* p = text.data();
  const std::size_t n = text.size();
  std::uint64_t key = 0;
  if constexpr (std::endian::native == std::endian::little) {
    if (n >= 4) {
      std::uint32_t low = 0;
      std::uint32_t high = 0;
      std::memcpy(&low, p, sizeof low);
      std::memcpy(&high, p + n - sizeof high, sizeof high);
      return low | (std::uint64_t{high} << (8 * (n - sizeof high)));
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    key |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
  }
  return key;
}

}  // namespace

Quantity QuantityParseCache::Parse(std::string_view text, bool* error) {
  if (text.size() > kLongestText) return ParseQuantity(text, error);
  return Remembered(text, KeyOf(text), error);
}

Quantity QuantityParseCache::Remembered(std::string_view text,
                                        std::uint64_t key, bool* error) {
  Slot& slot = slots_[SlotOf(key ^ text.size())];
  if (!slot.used || slot.text != key || slot.size != text.size()) {
    slot.value = ParseQuantity(text, &slot.error);
    slot.text = key;
    slot.size = static_cast<std::uint8_t>(text.size());
    slot.used = true;
  }
  *error = slot.error;
  return slot.value;
}

QuantityText QuantityFormatCache::Format(Quantity q) {
  std::uint64_t key = q.Key();
  Slot& slot = slots_[SlotOf(key)];
  if (!slot.used || slot.value != key) {
    slot.text = FormatQuantity(q);
    slot.value = key;
    slot.used = true;
  }
  return slot.text;
}

}  // namespace rcpcnv
