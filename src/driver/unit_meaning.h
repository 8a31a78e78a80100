// What the import format's unit codes mean, beside the unit word a cook
// typed: "pint" becomes the code pn, which is a pinch.

#ifndef RCPCNV_DRIVER_UNIT_MEANING_H_
#define RCPCNV_DRIVER_UNIT_MEANING_H_

#include <string_view>

namespace rcpcnv {

// What `code` means ("a pinch") when `unit_word`, as typed, means something
// else; an empty view when the word means the code, or is no word. A word
// means a code when its letters and digits, lower-cased, are the start of
// one of the code's names, or one of them with "s" or "es" after it.
// REQUIRES: code is one of the 28 codes, as every code normalising leaves
// is.
std::string_view OtherUnitMeaning(std::string_view code,
                                  std::string_view unit_word);

}  // namespace rcpcnv

#endif  // RCPCNV_DRIVER_UNIT_MEANING_H_
