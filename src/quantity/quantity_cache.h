// Remembered quantities. A collection reads and writes the same few dozen
// quantities over and over (1, 2, 1/2, 1-1/2 ...), and each ParseQuantity or
// FormatQuantity is real arithmetic, many times the cost of a lookup, while
// both depend on nothing but their argument. Each cache keeps recent results
// in one fixed table, so that a repeated quantity costs one lookup: the field
// mapping owns the one for parsing, the recipe writer the one for
// formatting. A table has kQuantityCacheSlots entries; a new result takes
// the slot its key hashes to, displacing what was there.

#ifndef RCPCNV_QUANTITY_QUANTITY_CACHE_H_
#define RCPCNV_QUANTITY_QUANTITY_CACHE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/bounded_text.h"
#include "common/real40.h"
#include "quantity/quantity_formatter.h"

namespace rcpcnv {

// 8192 slots each: fewer cost misses, more take the run's peak memory
// past its bound (bench/README.md), which kConversionStateBudget in
// driver/conversion.cc holds the caches to.
inline constexpr int kQuantityCacheSlotBits = 13;
inline constexpr std::size_t kQuantityCacheSlots = std::size_t{1}
                                                   << kQuantityCacheSlotBits;

class QuantityParseCache {
 public:
  // The texts asked for, of up to eight characters: the eight bytes of a
  // key.
  static constexpr std::size_t kLongestText = sizeof(std::uint64_t);
  using Text = BoundedText<kLongestText>;

  QuantityParseCache() = default;
  QuantityParseCache(const QuantityParseCache&) = delete;
  QuantityParseCache& operator=(const QuantityParseCache&) = delete;

  // Returns what ParseQuantity(text.view(), error) returns, and sets *error
  // alike.
  Quantity Parse(const Text& text, bool* error);

 private:
  struct Slot {
    std::uint64_t text = 0;  // the text's bytes, the unused ones zero
    std::uint8_t size = 0;
    bool used = false;
    bool error = false;
    Quantity value;
  };

  std::array<Slot, kQuantityCacheSlots> slots_{};
  static_assert(kLongestText <= UINT8_MAX);
};

class QuantityFormatCache {
 public:
  QuantityFormatCache() = default;
  QuantityFormatCache(const QuantityFormatCache&) = delete;
  QuantityFormatCache& operator=(const QuantityFormatCache&) = delete;

  // Returns FormatQuantity(q).
  QuantityText Format(Quantity q);

 private:
  struct Slot {
    std::uint64_t value = 0;  // the quantity's Key()
    bool used = false;
    QuantityText text;
  };

  std::array<Slot, kQuantityCacheSlots> slots_{};
};

}  // namespace rcpcnv

#endif  // RCPCNV_QUANTITY_QUANTITY_CACHE_H_
