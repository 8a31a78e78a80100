// The category word of a category field: its characters up to the first
// blank, cut first to what a category slot holds.

#ifndef RCPCNV_INPUT_CATEGORY_WORD_H_
#define RCPCNV_INPUT_CATEGORY_WORD_H_

#include <cstddef>
#include <string_view>

#include "common/vector_isa.h"

namespace rcpcnv {

// The size of the category word of `field`: the size of its first
// CategoryName::kCapacity characters, or of those before the first blank
// among them. REQUIRES: FieldText::kCapacity bytes are readable from
// field.data() on, as they are from every field of a RecordFields.
std::size_t CategoryWordSize(std::string_view field);

// The same size, from a search of the field's characters.
std::size_t CategoryWordSizeByBytes(std::string_view field);

#if RCPCNV_SSE2
// The same size, from one comparison of sixteen bytes, where the processor
// has SSE2.
std::size_t CategoryWordSizeBySse2(std::string_view field);
#endif

}  // namespace rcpcnv

#endif  // RCPCNV_INPUT_CATEGORY_WORD_H_
