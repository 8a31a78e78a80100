// Remembered quantities. A collection reads and writes the same few dozen
// quantities over and over (1, 2, 1/2, 1-1/2 ...), and each ParseQuantity or
// FormatQuantity costs hundreds of instructions of real arithmetic, while
// both depend on nothing but their argument. The cache keeps recent results
// in two fixed tables, so that a repeated quantity costs one lookup. Each
// table has kSlots entries; a new result takes the slot its key hashes to,
// displacing what was there.

#ifndef RCPCNV_QUANTITY_QUANTITY_CACHE_H_
#define RCPCNV_QUANTITY_QUANTITY_CACHE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/real40.h"
#include "quantity/quantity_formatter.h"

namespace rcpcnv {

class QuantityCache {
 public:
  // 1024 slots each: on a 1 MB synthetic collection 512 cost 0.5
  // instructions per input byte more in misses, and 4096 saved only 0.1
  // more, as the misses left are quantities seen for the first time.
  static constexpr int kSlotBits = 10;
  static constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;
  // Quantity texts up to this length are remembered; the ingredient
  // splitter cuts them to 8 characters.
  static constexpr std::size_t kLongestText = 8;

  QuantityCache() = default;
  QuantityCache(const QuantityCache&) = delete;
  QuantityCache& operator=(const QuantityCache&) = delete;

  // Returns what ParseQuantity(text, error) returns, and sets *error alike.
  Quantity Parse(std::string_view text, bool* error);

  // Returns FormatQuantity(q).
  QuantityText Format(Quantity q);

 private:
  struct ParseSlot {
    std::uint64_t text = 0;  // the text's bytes, the unused ones zero
    std::size_t size = 0;
    bool used = false;
    bool error = false;
    Quantity value;
  };
  struct FormatSlot {
    std::uint64_t value = 0;  // the quantity's Key()
    bool used = false;
    QuantityText text;
  };

  std::array<ParseSlot, kSlots> parsed_{};
  std::array<FormatSlot, kSlots> formatted_{};
};

}  // namespace rcpcnv

#endif  // RCPCNV_QUANTITY_QUANTITY_CACHE_H_
