#include "input/ingredient_splitter.h"

#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>

namespace rcpcnv {
namespace {

// The constant texts, each followed by zero bytes up to the longest
// capacity, so that they are padded (see IngredientParts).
using PaddedConstant = std::array<char, kIngredientTextCapacity>;
static_assert(kQuantityTextCapacity <= kIngredientTextCapacity &&
              kUnitTextCapacity <= kIngredientTextCapacity);

// What a field without a quantity in front is given: one, of no unit.
constexpr PaddedConstant kNoQuantityBytes = {'1'};
constexpr std::string_view kNoQuantityText(kNoQuantityBytes.data(), 1);
constexpr PaddedConstant kNoUnitBytes = {'x', ' '};
constexpr std::string_view kNoUnitText(kNoUnitBytes.data(), 2);
// Stands in for the ingredient of a field that holds a single character.
constexpr PaddedConstant kUnknownIngredientBytes = {'?'};
constexpr std::string_view kUnknownIngredient(kUnknownIngredientBytes.data(),
                                              1);
// What an empty unit or ingredient text views.
constexpr PaddedConstant kNoTextBytes = {};
constexpr std::string_view kNoText(kNoTextBytes.data(), 0);

// The characters that open and make up a quantity: the digits, "-" and "/".
// The blank and "." end a quantity: a mixed number is only read whole when
// written with "-".
bool IsQuantityChar(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '/';
}

// The blank and "." end a unit word.
bool EndsUnitWord(char c) { return c == ' ' || c == '.'; }

// The characters of `field` from `position` on, at most `count` of them
// and at most `capacity`, as assigning them to a text of that capacity
// would keep them. The parts are views, cut like this, rather than copies,
// so that an ingredient's texts are copied once, into the store; the cut
// leaves out the check of the position that substr makes, which the
// REQUIRES covers. REQUIRES: position <= field.size().
std::string_view Cut(std::string_view field, std::size_t position,
                     std::size_t count, std::size_t capacity) {
  assert(position <= field.size());
  const std::size_t left = field.size() - position;
  const std::size_t n = count < capacity ? count : capacity;
  return {field.data() + position, n < left ? n : left};
}

// True when a text of `capacity` that starts at `position` in a field ends
// within the field's readable bytes.
constexpr bool FitsInField(std::size_t position, std::size_t capacity) {
  return position + capacity <= FieldText::kCapacity;
}

// The first character is dropped whatever it is, a blank or a letter alike.
// The text is cut before the blanks are stripped, which is why a field with
// many blanks after its first character keeps fewer than 28 characters.
void SplitNoQuantityField(std::string_view field, IngredientParts& parts) {
  parts.quantity_text = kNoQuantityText;
  parts.unit_text = kNoUnitText;
  if (field.size() == 1) {
    parts.ingredient_text = kUnknownIngredient;
    return;
  }
  std::string_view text =
      Cut(field, 1, std::string_view::npos, kIngredientTextCapacity);
  std::size_t p = 1;
  while (!text.empty() && text.front() == ' ') {
    text.remove_prefix(1);
    ++p;
  }
  parts.ingredient_text = text;
  parts.padded = FitsInField(p, kIngredientTextCapacity);
}

// The three scans of a field that starts with a quantity, each from a
// position to the first one past what it passes: the quantity run, the blanks
// after it, and the unit word up to the blank or "." that ends it. None reads
// past the field: the first two stop at its end, the unit word at its final
// character.
class ScansByBytes {
 public:
  explicit ScansByBytes(std::string_view field) : field_(field) {}

  std::size_t PassQuantity(std::size_t k) const {
    while (k < field_.size() && IsQuantityChar(field_[k])) ++k;
    return k;
  }
  std::size_t PassBlanks(std::size_t k) const {
    while (k < field_.size() && field_[k] == ' ') ++k;
    return k;
  }
  std::size_t PassUnitWord(std::size_t k) const {
    while (k + 1 < field_.size() && !EndsUnitWord(field_[k])) ++k;
    return k;
  }

 private:
  std::string_view field_;
};

#if RCPCNV_SSE2
// The same scans over the field's first sixteen bytes at once: a mask of
// the positions where each scan stops, the field's end included, and the
// first stop at or after a position found by counting zeros. A scan that
// reaches the sixteenth byte goes on byte by byte. Where the byte loops end
// depends on each field's words, which the processor mostly mispredicts; the
// masks take no branch per byte.
class ScansBySse2 {
 public:
  explicit ScansBySse2(std::string_view field) : bytes_(field) {
    const __m128i bytes =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(field.data()));
    // "-", "/" and the digits lie in the range from "-" to "9", and so does
    // ".", which is taken out again.
    const __m128i from_dash = _mm_sub_epi8(bytes, _mm_set1_epi8('-'));
    const __m128i in_range = _mm_cmpeq_epi8(
        _mm_min_epu8(from_dash, _mm_set1_epi8('9' - '-')), from_dash);
    const __m128i dot = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('.'));
    const __m128i blank = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '));
    const std::uint64_t past_field = ~std::uint64_t{0} << field.size();
    not_quantity_ = ~Mask(_mm_andnot_si128(dot, in_range)) | past_field;
    not_blank_ = ~Mask(blank) | past_field;
    unit_word_end_ = Mask(_mm_or_si128(blank, dot)) | (past_field >> 1) |
                     (~std::uint64_t{0} << kWindow);
  }

  std::size_t PassQuantity(std::size_t k) const {
    const std::size_t stop = NextStop(not_quantity_, k);
    return stop < kWindow ? stop : bytes_.PassQuantity(stop);
  }
  std::size_t PassBlanks(std::size_t k) const {
    const std::size_t stop = NextStop(not_blank_, k);
    return stop < kWindow ? stop : bytes_.PassBlanks(stop);
  }
  std::size_t PassUnitWord(std::size_t k) const {
    const std::size_t stop = NextStop(unit_word_end_, k);
    return stop < kWindow ? stop : bytes_.PassUnitWord(stop);
  }

 private:
  static constexpr std::size_t kWindow = sizeof(__m128i);
  static_assert(kWindow <= FieldText::kCapacity && FieldText::kCapacity < 64);

  // One bit per byte of the window; the bits from the window's end on are
  // clear.
  static std::uint64_t Mask(__m128i matches) {
    return static_cast<std::uint64_t>(
        static_cast<unsigned>(_mm_movemask_epi8(matches)));
  }
  // The first stop at or after `k`: every bit from the window's end on is
  // set, so there is one.
  static std::size_t NextStop(std::uint64_t stops, std::size_t k) {
    return static_cast<std::size_t>(
        std::countr_zero(stops & (~std::uint64_t{0} << k)));
  }

  ScansByBytes bytes_;
  std::uint64_t not_quantity_;
  std::uint64_t not_blank_;
  std::uint64_t unit_word_end_;
};
#endif

// Positions count from 0 and `last` is the position of the field's final
// character.
template <typename Scans>
void SplitQuantityField(std::string_view field, IngredientParts& parts) {
  const std::size_t last = field.size() - 1;
  const Scans scans(field);

  // The quantity run, and with it the character that ended it: the parser
  // drops a trailing blank, reads a trailing "." as part of the number and
  // rejects anything else, so 2lg gives no amount.
  std::size_t k = scans.PassQuantity(0);
  parts.quantity_text = Cut(field, 0, k + 1, kQuantityTextCapacity);

  k = scans.PassBlanks(k);
  std::size_t p = k;

  // The unit word, with the blank or "." that ended it.
  k = scans.PassUnitWord(k);
  if (p <= last) {
    parts.unit_text = Cut(field, p, k - p + 1, kUnitTextCapacity);
  }
  // The ingredient text, where there is one, starts after the unit text and
  // has the larger capacity, so it alone decides whether both are padded.
  parts.padded = FitsInField(p, kUnitTextCapacity);

  // Only one blank after the unit word is skipped; a remainder of a single
  // character is dropped. Whether there is an ingredient text depends on the
  // field's words, so it is settled without a branch the processor would
  // mispredict, which the field's readable bytes allow: k may be the
  // field's size, and the byte there is read through data(), as the
  // padding that the caller keeps readable after the field.
  const char* const bytes = field.data();
  k += static_cast<std::size_t>((k < last) & (bytes[k] == '.'));
  const bool more = k < last;
  const std::size_t start =
      k + static_cast<std::size_t>(more & (bytes[k] == ' '));
  const bool has_text = more & (start < last);
  const std::string_view text =
      Cut(field, start, std::string_view::npos, kIngredientTextCapacity);
  parts.ingredient_text = has_text ? text : parts.ingredient_text;
  parts.padded =
      has_text ? FitsInField(start, kIngredientTextCapacity) : parts.padded;
}

template <typename Scans>
IngredientParts SplitField(std::string_view field) {
  assert(!field.empty());
  IngredientParts parts;
  parts.unit_text = kNoText;
  parts.ingredient_text = kNoText;
  if (IsQuantityChar(field[0])) {
    SplitQuantityField<Scans>(field, parts);
  } else {
    SplitNoQuantityField(field, parts);
  }
  return parts;
}

}  // namespace

IngredientParts SplitIngredientFieldByBytes(std::string_view field) {
  return SplitField<ScansByBytes>(field);
}

#if RCPCNV_SSE2
IngredientParts SplitIngredientFieldBySse2(std::string_view field) {
  return SplitField<ScansBySse2>(field);
}
#endif

IngredientParts SplitIngredientField(std::string_view field) {
  return RCPCNV_VECTOR_OR_PORTABLE(SplitIngredientFieldBySse2,
                                   SplitIngredientFieldByBytes)(field);
}

void MapIngredientField(std::string_view field, QuantityParseCache& quantities,
                        RecipeStore& store) {
  const IngredientParts parts = SplitIngredientField(field);
  // The quantity text is padded: it is copied with the cache's capacity.
  QuantityParseCache::Text quantity_text;
  quantity_text.AssignFittingFromPadded(parts.quantity_text);
  bool error = false;
  Quantity quantity = quantities.Parse(quantity_text, &error);
  if (error) quantity = Quantity();
  if (parts.padded) {
    // The padded texts are copied with their capacities, sizes known when
    // compiling.
    assert(parts.unit_text.size() <= UnitWord::kCapacity &&
           parts.ingredient_text.size() <= IngredientText::kCapacity);
    if (IngredientEntry* entry = TakeIngredient(store)) {
      entry->quantity = quantity;
      entry->unit_word.AssignFittingFromPadded(parts.unit_text);
      entry->unit_code.AssignFromPadded(parts.unit_text);
      entry->text.AssignFittingFromPadded(parts.ingredient_text);
    }
  } else {
    AddIngredient(store, quantity, parts.unit_text, parts.ingredient_text);
  }
}

void MapIngredientFields(const RecordFields& fields, FieldSet ingredient_fields,
                         QuantityParseCache& quantities, RecipeStore& store) {
  ForEachField(ingredient_fields, [&](int number) {
    MapIngredientField(fields.Field(number), quantities, store);
  });
}

}  // namespace rcpcnv
