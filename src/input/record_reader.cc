#include "input/record_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>
#include <string_view>

#include "common/mkc_export.h"
#include "input/empty_fields.h"
#include "input/steering_bytes.h"

namespace rcpcnv {
namespace {

// Field numbers stop growing here: every field beyond the last one kept
// drops its bytes alike.
constexpr int kFieldBeyondLast = kFieldCount + 1;

// The block's padding holds what a group of 16 bytes reads past the LF put
// after the bytes read.
static_assert(FieldText::kCapacity >= 15);

// The bytes from `first` up to `last`. (Not the standard's constructor from
// two pointers, which older standard libraries lack.)
std::string_view ViewOf(const char* first, const char* last) {
  return {first, static_cast<std::size_t>(last - first)};
}

// The end of the run of ordinary bytes from `p` on. Most runs the machine
// meets are empty, a comma or a CR that follows a closing quote, so the
// first byte is looked at alone before the search.
template <bool kInQuotes>
const char* FindRunEnd(const char* p) {
  return IsSteeringByte<kInQuotes>(*p) ? p : FindSteeringByte<kInQuotes>(p);
}

// True when the two bytes from `p` on are a comma and a quote: after a
// closing quote they open the next field. The two bytes are compared as one,
// which the LF after the bytes read allows even where fewer are left.
bool OpensNextField(const char* p) { return std::memcmp(p, ",\"", 2) == 0; }

// `text` lies in the block, which is padded so that a whole field's size
// is readable from any byte of it on. A field's first run, by far the most
// common, is left where it is and viewed; only a field put together from
// several runs is copied.
void AppendToField(RecordFields& fields, int field_no, std::string_view text) {
  if (field_no < 1 || field_no > kFieldCount) {
    fields.NoteTextOutsideFields();
    return;
  }
  if (fields.Field(field_no).empty()) {
    fields.SetToView(field_no, text);
  } else {
    fields.Append(field_no, text);
  }
}

}  // namespace

bool RecordReader::ReadBlock() {
  block_pos_ = 0;
  block_fill_ = 0;
  current_ ^= 1;
  if (!input_.Read(std::span(CurrentBlock()).first(kBlockSize), &block_fill_)) {
    return false;
  }
  at_end_ = block_fill_ == 0;
  // Every search for a steering byte stops here at the latest, so that no
  // search, nor a look at the two bytes after a closing quote, needs to
  // check for the block's end.
  CurrentBlock()[block_fill_] = '\n';
  return true;
}

// The export writes every line as "text","text",...,"text": each field one
// run, its closing quote followed by the comma and the quote that open the
// next. Such fields are taken here one after the other, each viewed where it
// lies, without the byte machine's steps between them.
const char* RecordReader::TakeRegularFields(const char* p, RecordFields& fields,
                                            LineState& line) {
  int field_no = line.field_no;
  for (;;) {
    // The text is searched from its first byte on, without a look at that
    // byte alone first: the empty fields have mostly been passed before.
    const char* const close = FindSteeringByte<true>(p);
    // A CR or LF in the text, or the LF after the block's bytes: the machine
    // takes it.
    if (*close != '"') break;
    if (field_no <= kFieldCount) {
      fields.SetToView(field_no, ViewOf(p, close));
    } else if (close != p) {
      fields.NoteTextOutsideFields();
    }
    p = close + 1;
    if (!OpensNextField(p)) {
      line.in_quotes = false;
      break;
    }
    p += 2;
    // The fields that follow empty are passed in one step: they stay as
    // emptied. Where the next field has text, its first byte says so before
    // any count.
    const std::size_t empty =
        *p == kEmptyFieldBytes[0] ? CountEmptyFields(p) : 0;
    p += empty * sizeof kEmptyFieldBytes;
    // Each field takes three bytes at least, so within one block the number
    // grows by a few hundred at most; it is stopped at kFieldBeyondLast once,
    // on the way out, instead of at every field.
    field_no += 1 + static_cast<int>(empty);
  }
  line.field_no = std::min(field_no, kFieldBeyondLast);
  return p;
}

// Ordinary bytes go to their field a run at a time, with one bounded copy,
// rather than one byte and one capacity check at a time. Each opening quote
// hands the fields from there on to TakeRegularFields.
bool RecordReader::TakeFromBlock(RecordFields& fields, LineState& line) {
  const char* const block = CurrentBlock().data();
  const char* p = block + block_pos_;
  const char* const end = block + block_fill_;
  while (p != end) {
    const char* run = p;
    p = line.in_quotes ? FindRunEnd<true>(p) : FindRunEnd<false>(p);
    if (p != run) {
      AppendToField(fields, line.field_no, ViewOf(run, p));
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
        p = TakeRegularFields(p, fields, line);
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
  fields.Clear();
  LineState line;
  bool older_block_in_use = false;
  for (;;) {
    if (block_pos_ == block_fill_) {
      // The next block is read over the one before the current one; the
      // fields read from it must outlive it. Only a line that reaches into a
      // third block has any, so the copies wait until the line's second
      // block has been read.
      if (older_block_in_use) {
        const Block& older = blocks_[current_ ^ 1];
        fields.CopyOutOf(line.field_no, older.data(),
                         older.data() + older.size());
      }
      older_block_in_use = true;
      if (!ReadBlock()) return ReadOutcome::kReadFailed;
      if (block_fill_ == 0) {
        return line.field_no > 0 ? ReadOutcome::kRecord
                                 : ReadOutcome::kNoRecord;
      }
    }
    if (first_byte_pending_) {
      first_byte_pending_ = false;
      if (!BeginsLikeMkcExport(CurrentBlock()[block_pos_])) {
        ++block_pos_;
        return ReadOutcome::kNotMkcFile;
      }
    }
    if (TakeFromBlock(fields, line)) return ReadOutcome::kRecord;
  }
}

}  // namespace rcpcnv
