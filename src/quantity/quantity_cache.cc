#include "quantity/quantity_cache.h"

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

}  // namespace

Quantity QuantityParseCache::Parse(std::string_view text, bool* error) {
  if (text.size() > kLongestText) return ParseQuantity(text, error);
  std::uint64_t key = 0;
  // An empty view may have no data at all, which memcpy must not be given.
  if (!text.empty()) std::memcpy(&key, text.data(), text.size());
  Slot& slot = slots_[SlotOf(key ^ text.size())];
  if (!slot.used || slot.text != key || slot.size != text.size()) {
    slot.value = ParseQuantity(text, &slot.error);
    slot.text = key;
    slot.size = text.size();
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
