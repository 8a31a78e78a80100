// Reading the quantity text cut from the front of an ingredient field, such
// as 1-1/2, 3/4 or .5, into a Quantity.

#ifndef RCPCNV_QUANTITY_QUANTITY_PARSER_H_
#define RCPCNV_QUANTITY_QUANTITY_PARSER_H_

#include <string_view>

#include "common/real40.h"

namespace rcpcnv {

// Returns the value of `text` (a whole number, a decimal, a fraction, or a
// whole number and a fraction joined by one blank or "-"), with *error
// cleared. For a text of any other form it sets *error and returns 0.
Quantity ParseQuantity(std::string_view text, bool* error);

}  // namespace rcpcnv

#endif  // RCPCNV_QUANTITY_QUANTITY_PARSER_H_
