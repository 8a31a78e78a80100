#include "input/record_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <span>

#include "input/empty_fields.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rcpcnv {
namespace {

// Field numbers stop growing here: every field beyond the last one kept
// drops its bytes alike.
constexpr int kFieldBeyondLast = kFieldCount + 1;

// The bytes that steer the machine, out of quotes and in quotes; every other
// byte is ordinary. In quotes a comma is text like any other, so a field's
// text that holds commas is taken in one run: that took a whole conversion
// from 19.98 to 19.20 instructions per input byte (callgrind, 10 MB synthetic
// collection).
template <bool kInQuotes>
constexpr std::array<bool, 256> kSteeringBytes = [] {
  std::array<bool, 256> table{};
  for (char byte : {'"', ',', '\r', '\n'}) {
    table[static_cast<unsigned char>(byte)] = !(kInQuotes && byte == ',');
  }
  return table;
}();

template <bool kInQuotes>
bool IsSteeringByte(char byte) {
  return kSteeringBytes<kInQuotes>[static_cast<unsigned char>(byte)];
}

// The first steering byte from `p` on, or `end` when there is none. Where
// the processor compares sixteen bytes at once, a run of ordinary bytes is
// passed sixteen at a time, and the steering byte is found in its group from
// the mask of the comparisons. That took the tokenising loop from 9.2 to 6.4
// instructions per input byte (callgrind, 1 MB synthetic collection). The
// last group may reach past `end` into the block's padding, whose bytes
// count for nothing: that spares a byte-by-byte tail and took a whole
// conversion from 15.83 to 15.35 instructions per input byte (callgrind, 10 MB
// synthetic collection). Most runs are empty, the fields the export leaves
// blank, so the first byte is looked at alone before any group. REQUIRES:
// 15 bytes after `end` are readable.
template <bool kInQuotes>
const char* FindSteeringByte(const char* p, const char* const end) {
  if (p == end || IsSteeringByte<kInQuotes>(*p)) return p;
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i comma = _mm_set1_epi8(',');
  const __m128i carriage_return = _mm_set1_epi8('\r');
  const __m128i line_feed = _mm_set1_epi8('\n');
  constexpr std::ptrdiff_t kGroup = sizeof(__m128i);
  do {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i steering =
        _mm_or_si128(_mm_cmpeq_epi8(bytes, quote),
                     _mm_or_si128(_mm_cmpeq_epi8(bytes, carriage_return),
                                  _mm_cmpeq_epi8(bytes, line_feed)));
    if constexpr (!kInQuotes) {
      steering = _mm_or_si128(steering, _mm_cmpeq_epi8(bytes, comma));
    }
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(steering));
    if (mask != 0) return std::min(p + std::countr_zero(mask), end);
    p += kGroup;
  } while (p < end);
  return end;
#else
  while (p != end && !IsSteeringByte<kInQuotes>(*p)) ++p;
  return p;
#endif
}

// The block's padding holds what the last group reads past the bytes read.
static_assert(FieldText::kCapacity >= 15);

// True when the two bytes from `p` on are a comma and a quote: after a
// closing quote they open the next field. The two bytes are compared as one,
// which the block's padding allows even where fewer are left: that took a
// whole conversion from 15.24 to 15.20 instructions per input byte
// (callgrind, 10 MB synthetic collection).
bool OpensNextField(const char* p, const char* end) {
  return std::memcmp(p, ",\"", 2) == 0 && end - p >= 2;
}

// `text` lies in the block, which is padded so that a whole field's size
// is readable from any byte of it on. A field's first run, by far the most
// common, is left where it is and viewed; only a field put together from
// several runs is copied. Viewing the first run instead of copying it into
// the record buffer took a whole conversion from 16.12 to 15.83 instructions
// per input byte (callgrind, 10 MB synthetic collection).
void AppendToField(RecordFields& fields, int field_no, std::string_view text) {
  if (field_no < 1 || field_no > kFieldCount) return;
  if (fields.Field(field_no).empty()) {
    fields.Point(field_no, text);
  } else {
    fields.Append(field_no, text);
  }
}

}  // namespace

bool RecordReader::ReadBlock() {
  block_pos_ = 0;
  block_fill_ = 0;
  if (!input_.Read(std::span(block_).first(kBlockSize), &block_fill_)) {
    return false;
  }
  at_end_ = block_fill_ == 0;
  return true;
}

// The export writes every line as "text","text",...,"text": each field one
// run, its closing quote followed by the comma and the quote that open the
// next. Such fields are taken here one after the other, each viewed where it
// lies, without the byte machine's steps between them. That took a whole
// conversion from 14.88 to 14.69 instructions per input byte (callgrind, 10 MB
// synthetic collection).
const char* RecordReader::TakeRegularFields(const char* p,
                                            const char* const end,
                                            RecordFields& fields,
                                            LineState& line) {
  int field_no = line.field_no;
  for (;;) {
    const char* const close = FindSteeringByte<true>(p, end);
    // A CR or LF in the text, or the block's end: the machine takes it.
    if (close == end || *close != '"') break;
    if (field_no <= kFieldCount) fields.Point(field_no, {p, close});
    p = close + 1;
    if (!OpensNextField(p, end)) {
      line.in_quotes = false;
      break;
    }
    p += 2;
    // The fields that follow empty are passed in one step: they stay as
    // emptied. Where the next field has text, its first byte says so before
    // any count: that took a whole conversion from 18.71 to 18.28
    // instructions per input byte (callgrind, 10 MB synthetic collection).
    const std::size_t empty =
        p != end && *p == kEmptyFieldBytes[0] ? CountEmptyFields(p, end) : 0;
    p += empty * sizeof kEmptyFieldBytes;
    field_no +=
        static_cast<int>(std::min<std::size_t>(empty + 1, kFieldBeyondLast));
    field_no = std::min(field_no, kFieldBeyondLast);
  }
  line.field_no = field_no;
  return p;
}

// Ordinary bytes go to their field a run at a time, with one bounded copy,
// rather than one byte and one capacity check at a time: that took the
// reader from 24.5 to 12.9 instructions per input byte (callgrind, 1 MB
// synthetic collection). Each opening quote hands the fields from there on
// to TakeRegularFields.
bool RecordReader::TakeFromBlock(RecordFields& fields, LineState& line) {
  const char* const block = block_.data();
  const char* p = block + block_pos_;
  const char* const end = block + block_fill_;
  while (p != end) {
    const char* run = p;
    p = line.in_quotes ? FindSteeringByte<true>(p, end)
                       : FindSteeringByte<false>(p, end);
    if (p != run) {
      AppendToField(fields, line.field_no, std::string_view(run, p));
      if (p == end) break;
    }
    switch (*p++) {
      case '"':
        if (line.in_quotes) {
          line.in_quotes = false;
          break;
        }
        if (line.field_no < kFieldBeyondLast) ++line.field_no;
        line.in_quotes = true;
        p = TakeRegularFields(p, end, fields, line);
        break;
      case ',':  // out of quotes: it separates nothing
        break;
      case '\r':
        break;
      case '\n':
        block_pos_ = static_cast<std::size_t>(p - block);
        return true;
    }
  }
  block_pos_ = block_fill_;
  return false;
}

ReadOutcome RecordReader::ReadRecord(RecordFields& fields) {
  ClearFields(fields);
  LineState line;
  for (;;) {
    if (block_pos_ == block_fill_) {
      // The fields read so far must outlive the block they were read from.
      fields.KeepOwnCopies(line.field_no, block_.data(),
                           block_.data() + block_.size());
      if (!ReadBlock()) return ReadOutcome::kReadFailed;
      if (block_fill_ == 0) {
        return line.field_no > 0 ? ReadOutcome::kRecord
                                 : ReadOutcome::kNoRecord;
      }
    }
    if (first_byte_pending_) {
      first_byte_pending_ = false;
      if (block_[block_pos_] != '"') {
        ++block_pos_;
        return ReadOutcome::kNotMkcFile;
      }
    }
    if (TakeFromBlock(fields, line)) return ReadOutcome::kRecord;
  }
}

}  // namespace rcpcnv
