// The bytes that steer the record reader: the double quote, the comma, CR
// and LF out of quotes; in quotes the same but the comma, which is text
// there. Every other byte is ordinary, and runs of ordinary bytes are passed
// in one step by finding the next steering byte.

#ifndef RCPCNV_INPUT_STEERING_BYTES_H_
#define RCPCNV_INPUT_STEERING_BYTES_H_

#include <array>

#include "common/vector_isa.h"

namespace rcpcnv {

// The steering bytes by byte value, out of quotes and in quotes. In quotes a
// comma is text like any other, so a field's text that holds commas is taken
// in one run.
template <bool kInQuotes>
inline constexpr std::array<bool, 256> kSteeringBytes = [] {
  std::array<bool, 256> table{};
  for (char byte : {'"', ',', '\r', '\n'}) {
    table[static_cast<unsigned char>(byte)] = !(kInQuotes && byte == ',');
  }
  return table;
}();

// True when `byte` steers the reader, in quotes or out of them.
template <bool kInQuotes>
bool IsSteeringByte(char byte) {
  return kSteeringBytes<kInQuotes>[static_cast<unsigned char>(byte)];
}

// The first steering byte from `p` on, in quotes or out of them. The search
// does not stop before one: the reader ends its bytes with an LF of its own.
// REQUIRES: a steering byte lies at or after p, and the 15 bytes after it
// are readable.
template <bool kInQuotes>
const char* FindSteeringByte(const char* p);

// The same search, a byte at a time, on every processor.
template <bool kInQuotes>
const char* FindSteeringByteByBytes(const char* p);

#if RCPCNV_SSE2
// The same search, sixteen bytes at a time, where the processor has SSE2.
template <bool kInQuotes>
const char* FindSteeringByteBySse2(const char* p);
#endif

}  // namespace rcpcnv

#endif  // RCPCNV_INPUT_STEERING_BYTES_H_
