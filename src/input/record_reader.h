// Turning the bytes of an MKC text export into records. The export holds one
// recipe per line: fields in double quotes separated by commas, each line
// ended by LF (a CR before it is ignored). The reader takes the input in
// blocks of kBlockSize bytes and splits one line at a time into the 50 fields
// of a RecordFields with a small byte-by-byte machine; fields in the form the
// export writes, "text","text", it takes one after the other in bigger steps
// that leave the machine where its own steps would.
//
// Only four bytes steer the machine: the double quote, the comma, CR and LF.
// The field number counts opening quotes; commas outside quotes separate
// nothing and are skipped; text between a closing quote and the next opening
// quote belongs to the field just closed. A byte before the line's first
// quote, or in a field beyond the 50th, is dropped.

#ifndef RCPCNV_INPUT_RECORD_READER_H_
#define RCPCNV_INPUT_RECORD_READER_H_

#include <array>
#include <cstddef>
#include <string_view>

#include "common/byte_stream.h"
#include "input/record_fields.h"

namespace rcpcnv {

inline constexpr std::size_t kBlockSize = 2048;

// What the progress stream shows when the input does not begin like an MKC
// text export, one line each.
inline constexpr std::array<std::string_view, 2> kNotMkcFileLines = {
    "ERROR: File is not an MKC Text file.",
    "       Use the MKC \"File Maintenance\" and \"Create Text File\" options "
    "first.",
};

enum class ReadOutcome {
  kRecord,      // the fields hold the next record
  kNoRecord,    // the input ended without opening another field
  kNotMkcFile,  // the input's first byte is not a double quote
  kReadFailed,  // the source reported a failure
};

class RecordReader {
 public:
  // The source must outlive the reader.
  explicit RecordReader(ByteSource& input) : input_(input) {}
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;

  // Makes the next byte taken subject to the check for a double quote.
  void ArmFirstByteCheck() { first_byte_pending_ = true; }

  // Reads the next block of the input. Returns false on a failed read.
  [[nodiscard]] bool ReadBlock();

  // True once every byte of the input has been taken and the source has
  // reported its end.
  bool InputExhausted() const { return block_pos_ == block_fill_ && at_end_; }

  // Empties `fields` and fills them with the next record, taking bytes up to
  // and including the next LF. The fields may view the reader's blocks: they
  // stay valid until the next call. A record cut off by the end of the input is
  // returned as kRecord when it opened a field; otherwise the trailing bytes
  // (an end-of-file mark, blanks, CRs) give kNoRecord.
  ReadOutcome ReadRecord(RecordFields& fields);

 private:
  // Where the machine stands within the line being read; it carries over
  // from one block to the next.
  struct LineState {
    int field_no = 0;  // the field the last opening quote began, 0 before
    bool in_quotes = false;
  };

  // Takes bytes of the current block up to and including the next LF, or to
  // the end of the block. Returns true when it took the LF.
  bool TakeFromBlock(RecordFields& fields, LineState& line);

  // Takes fields from `p`, just after the quote that opened field
  // line.field_no, for as long as they follow one another as the export
  // writes them. Returns where the machine goes on, with `line` set to its
  // state there.
  static const char* TakeRegularFields(const char* p, RecordFields& fields,
                                       LineState& line);

  // A block is zeroed at first, so that every byte of it is defined, also
  // those beyond the bytes read; the bytes after the first kBlockSize are
  // never read into, so that a field viewed anywhere in the block can be
  // copied whole (see RecordFields). The bytes read are followed by an LF of
  // the reader's own, at which every search for a steering byte stops, and a
  // group of 16 bytes can be compared from any byte up to it.
  using Block = std::array<char, kBlockSize + FieldText::kCapacity>;

  // The block read last.
  Block& CurrentBlock() { return blocks_[current_]; }

  ByteSource& input_;
  // The blocks are read into in turn, so that the fields a line has in one
  // block stay where they are while the next is read.
  std::array<Block, 2> blocks_{};
  std::size_t current_ = 0;
  std::size_t block_pos_ = 0;
  std::size_t block_fill_ = 0;
  bool at_end_ = false;
  bool first_byte_pending_ = false;
};

}  // namespace rcpcnv

#endif  // RCPCNV_INPUT_RECORD_READER_H_
