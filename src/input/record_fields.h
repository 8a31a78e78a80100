// The record buffer: the quoted texts of one input line, by field number.

#ifndef RCPCNV_INPUT_RECORD_FIELDS_H_
#define RCPCNV_INPUT_RECORD_FIELDS_H_

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/bounded_text.h"

namespace rcpcnv {

inline constexpr int kFieldCount = 50;

using FieldText = BoundedText<50>;

// The fields of one record. A field is read as a view, either of the bytes
// it was read from (the record reader's input block) or of the field's own
// storage, where a field is kept when its text is put together from several
// runs or must outlive the bytes it was read from. Either way a field holds
// at most FieldText::kCapacity bytes, and that many bytes are readable from
// the view's data() on, so a field can be copied with a size known when
// compiling (see BoundedText::AssignFromPadded).
class RecordFields {
 public:
  RecordFields();
  // The view's bytes belong to this object or to the reader that filled it.
  RecordFields(const RecordFields&) = delete;
  RecordFields& operator=(const RecordFields&) = delete;

  // Field `number`, counted from 1 as the export numbers them; an absent
  // field is empty. The view stays valid until the field is next changed, or
  // the bytes it was pointed at change. REQUIRES: 1 <= number <= kFieldCount.
  std::string_view Field(int number) const {
    const std::size_t i = Index(number);
    return {data_[i], sizes_[i]};
  }

  // The sizes of all fields, field `number` at position number - 1.
  std::span<const std::uint8_t, kFieldCount> Sizes() const { return sizes_; }

  // Sets field `number` to a view of the first FieldText::kCapacity bytes of
  // `text`, without copying them. REQUIRES: FieldText::kCapacity bytes are
  // readable from text.data() on, and stay so while the field is in use.
  void SetToView(int number, std::string_view text) {
    const std::size_t i = Index(number);
    data_[i] = text.data();
    std::size_t size = text.size();
    if (size > FieldText::kCapacity) [[unlikely]] {
      cut_ |= std::uint64_t{1} << i;
      size = FieldText::kCapacity;
    }
    sizes_[i] = static_cast<std::uint8_t>(size);
  }

  // Notes that text of the line was dropped as lying outside the fields:
  // before the line's first quote, or in a field beyond the last.
  void NoteTextOutsideFields() { cut_ |= kOutsideFieldsBit; }

  // One bit per field that lost text to its capacity since the fields were
  // last emptied, field `number` at bit number - 1, and kOutsideFieldsBit
  // for text dropped outside the fields.
  static constexpr std::uint64_t kOutsideFieldsBit = std::uint64_t{1}
                                                     << kFieldCount;
  std::uint64_t CutFields() const { return cut_; }

  // Appends `text` to field `number`; what does not fit is dropped.
  void Append(int number, std::string_view text);

  // Copies every field from 1 to `last` that views bytes from `begin` up to
  // `end` into its own storage, so that those bytes can be overwritten.
  void CopyOutOf(int last, const char* begin, const char* end);

  // Empties all fields.
  void Clear();

 private:
  static std::size_t Index(int number) {
    assert(number >= 1 && number <= kFieldCount);
    return static_cast<std::size_t>(number - 1);
  }

  // Moves field `i` into its own storage unless it is there already.
  FieldText& Own(std::size_t i);

  // Field i views sizes_[i] bytes from data_[i] on. An empty field's data
  // is left as it was, so emptying all fields only zeroes their sizes; it
  // still points at bytes that may be copied with a field's size.
  std::array<const char*, kFieldCount> data_;
  std::array<std::uint8_t, kFieldCount> sizes_;
  static_assert(FieldText::kCapacity <= UINT8_MAX);
  std::array<FieldText, kFieldCount> owned_;
  std::uint64_t cut_ = 0;
  static_assert(kFieldCount < 64);
};

}  // namespace rcpcnv

#endif  // RCPCNV_INPUT_RECORD_FIELDS_H_
