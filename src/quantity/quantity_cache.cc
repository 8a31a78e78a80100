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

// The text's eight characters, those past its size cleared, as one number:
// a bounded text's characters are all readable, so the key is one load of a
// size known when compiling, with no branch on the text's size.
std::uint64_t KeyOf(const QuantityParseCache::Text& text) {
  std::uint64_t bytes;
  static_assert(sizeof bytes == QuantityParseCache::Text::kCapacity);
  std::memcpy(&bytes, text.data(), sizeof bytes);
  // The bits of the characters past the size, in two shifts, as a text of
  // all eight characters shifts the mask by 64 bits.
  const std::size_t bits = 8 * text.size();
  const std::size_t half = bits / 2;
  constexpr std::uint64_t kAll = ~std::uint64_t{0};
  const std::uint64_t unused = std::endian::native == std::endian::little
                                   ? kAll << half << (bits - half)
                                   : kAll >> half >> (bits - half);
  return bytes & ~unused;
}

}  // namespace

Quantity QuantityParseCache::Parse(const Text& text, bool* error) {
  const std::uint64_t key = KeyOf(text);
  Slot& slot = slots_[SlotOf(key ^ text.size())];
  if (!slot.used || slot.text != key || slot.size != text.size()) {
    slot.value = ParseQuantity(text.view(), &slot.error);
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
