// Writing a Quantity as the import format's seven-column kitchen fraction.

#ifndef RCPCNV_QUANTITY_QUANTITY_FORMATTER_H_
#define RCPCNV_QUANTITY_QUANTITY_FORMATTER_H_

#include <cstddef>

#include "common/bounded_text.h"
#include "common/real40.h"

namespace rcpcnv {

// Width of the quantity column of an ingredient line.
inline constexpr std::size_t kQuantityWidth = 7;

using QuantityText = BoundedText<kQuantityWidth>;

// Returns `q` rounded to a whole number, a fraction or both (halves, thirds,
// quarters, eighths, and below 1 sixteenths), right-aligned in exactly seven
// characters; " +++++ " when q lies outside 0.036 to 500000.
QuantityText FormatQuantity(Quantity q);

}  // namespace rcpcnv

#endif  // RCPCNV_QUANTITY_QUANTITY_FORMATTER_H_
