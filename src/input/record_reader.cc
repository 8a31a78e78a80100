#include "input/record_reader.h"

namespace rcpcnv {
namespace {

// Field numbers stop growing here: every field beyond the last one kept
// drops its bytes alike.
constexpr int kFieldBeyondLast = kFieldCount + 1;

void AppendToField(RecordFields& fields, int field_no, char byte) {
  if (field_no >= 1 && field_no <= kFieldCount) {
    fields.Field(field_no).Append(byte);
  }
}

}  // namespace

bool RecordReader::ReadBlock() {
  block_pos_ = 0;
  block_fill_ = 0;
  if (!input_.Read(block_, &block_fill_)) return false;
  at_end_ = block_fill_ == 0;
  return true;
}

ReadOutcome RecordReader::ReadRecord(RecordFields& fields) {
  ClearFields(fields);
  int field_no = 0;
  bool in_quotes = false;
  for (;;) {
    if (block_pos_ == block_fill_) {
      if (!ReadBlock()) return ReadOutcome::kReadFailed;
      if (block_fill_ == 0) {
        return field_no > 0 ? ReadOutcome::kRecord : ReadOutcome::kNoRecord;
      }
    }
    char byte = block_[block_pos_++];
    if (first_byte_pending_) {
      first_byte_pending_ = false;
      if (byte != '"') return ReadOutcome::kNotMkcFile;
    }
    switch (byte) {
      case '"':
        if (!in_quotes && field_no < kFieldBeyondLast) ++field_no;
        in_quotes = !in_quotes;
        break;
      case ',':
        if (in_quotes) AppendToField(fields, field_no, byte);
        break;
      case '\r':
        break;
      case '\n':
        return ReadOutcome::kRecord;
      default:
        AppendToField(fields, field_no, byte);
        break;
    }
  }
}

}  // namespace rcpcnv
