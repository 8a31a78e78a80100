// Runs of empty fields. The export writes every field, used or not, so a
// record holds long runs of "","","" between the few fields with text; the
// record reader passes such a run in one step instead of one field at a
// time.

#ifndef RCPCNV_INPUT_EMPTY_FIELDS_H_
#define RCPCNV_INPUT_EMPTY_FIELDS_H_

#include <cstddef>

#include "common/vector_isa.h"

namespace rcpcnv {

// The three bytes that close an empty field and open the next one, read
// from just after the empty field's opening quote.
inline constexpr char kEmptyFieldBytes[] = {'"', ',', '"'};

// The number of times the bytes from `p` on repeat kEmptyFieldBytes without
// a break: the empty fields that follow an opening quote at p - 1. Only
// whole repeats count. The count does not stop before a break: the record
// reader ends its bytes with an LF. REQUIRES: a byte that is neither a quote
// nor a comma lies at or after p, and the 15 bytes after it are readable.
std::size_t CountEmptyFields(const char* p);

// The same count, a byte at a time, on every processor.
std::size_t CountEmptyFieldsByBytes(const char* p);

#if RCPCNV_SSE2
// The same count, sixteen bytes at a time, where the processor has SSE2.
std::size_t CountEmptyFieldsBySse2(const char* p);
#endif

}  // namespace rcpcnv

#endif  // RCPCNV_INPUT_EMPTY_FIELDS_H_
