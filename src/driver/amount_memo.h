// The amounts of a collection as the conversion reads and shows them,
// remembered for the list of changes.

#ifndef RCPCNV_DRIVER_AMOUNT_MEMO_H_
#define RCPCNV_DRIVER_AMOUNT_MEMO_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/real40.h"
#include "quantity/quantity_cache.h"
#include "quantity/quantity_formatter.h"

namespace rcpcnv {

// What the conversion makes of the amounts met so far, remembered: a
// collection holds the same few dozen amounts again and again.
class AmountMemo {
 public:
  struct Shown {
    QuantityText column;  // the seven columns FormatQuantity gives
    bool in_range;        // the column is no " +++++ "
    bool far;             // in range, and more than 5% away from the amount
  };

  // What ParseQuantity(text, unreadable) returns. REQUIRES: text has at
  // most eight characters, as every quantity text has.
  Quantity Read(std::string_view text, bool* unreadable);

  // How the import file shows `amount`; valid until the next call.
  const Shown& Show(Quantity amount);

 private:
  static constexpr std::size_t kSlots = 1024;
  struct ShownSlot {
    bool used = false;
    std::uint64_t key = 0;
    Shown shown;
  };
  QuantityParseCache read_;
  std::array<ShownSlot, kSlots> shown_{};
};

}  // namespace rcpcnv

#endif  // RCPCNV_DRIVER_AMOUNT_MEMO_H_
