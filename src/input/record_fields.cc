#include "input/record_fields.h"

#include <algorithm>
#include <functional>

namespace rcpcnv {
namespace {

// What a field views before it is first set: no bytes, with as many zeros
// behind them as a field may be copied with.
constexpr std::array<char, FieldText::kCapacity> kNoText{};

}  // namespace

RecordFields::RecordFields() {
  data_.fill(kNoText.data());
  sizes_.fill(0);
}

FieldText& RecordFields::Own(std::size_t i) {
  FieldText& owned = owned_[i];
  if (data_[i] != owned.data()) {
    owned.AssignFromPadded({data_[i], sizes_[i]});
    data_[i] = owned.data();
  } else {
    // Emptying the fields left the text's own size as it was.
    owned.Truncate(sizes_[i]);
  }
  return owned;
}

void RecordFields::Append(int number, std::string_view text) {
  const std::size_t i = Index(number);
  FieldText& owned = Own(i);
  if (text.size() > FieldText::kCapacity - owned.size()) {
    cut_ |= std::uint64_t{1} << i;
  }
  owned.Append(text);
  sizes_[i] = static_cast<std::uint8_t>(owned.size());
}

void RecordFields::CopyOutOf(int last, const char* begin, const char* end) {
  const std::less<const char*> before;
  for (int number = 1; number <= std::min(last, kFieldCount); ++number) {
    const std::size_t i = Index(number);
    if (sizes_[i] > 0 && !before(data_[i], begin) && before(data_[i], end)) {
      Own(i);
    }
  }
}

// Every record empties all fields, so only their sizes are zeroed, fifty
// bytes in a few stores, and the views are left, with the record of cuts.
void RecordFields::Clear() {
  sizes_.fill(0);
  cut_ = 0;
}

}  // namespace rcpcnv
