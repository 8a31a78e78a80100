// A count kept as its decimal digits, for a caller that writes the count
// after every step: adding one to the digits is a few comparisons, where
// writing a number out costs a division for each digit.

#ifndef RCPCNV_COMMON_DECIMAL_COUNT_H_
#define RCPCNV_COMMON_DECIMAL_COUNT_H_

#include <cstddef>

#include "common/bounded_text.h"

namespace rcpcnv {

class DecimalCount {
 public:
  // Enough digits for any 64-bit count.
  using Digits = BoundedText<20>;

  // Starts at 0.
  DecimalCount() { digits_.Append('0'); }

  // Adds one; once every digit is 9, they become a 1 and one more 0.
  // REQUIRES: the count has fewer than Digits::kCapacity nines (no 64-bit
  // count has as many).
  void Increment() {
    char* const digit = digits_.data();
    std::size_t i = digits_.size();
    while (i > 0 && digit[i - 1] == '9') digit[--i] = '0';
    if (i > 0) {
      ++digit[i - 1];
      return;
    }
    digit[0] = '1';
    digits_.Append('0');
  }

  // The digits, without leading zeros.
  const Digits& digits() const { return digits_; }

 private:
  Digits digits_;
};

}  // namespace rcpcnv

#endif  // RCPCNV_COMMON_DECIMAL_COUNT_H_
