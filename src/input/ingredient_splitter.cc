#include "input/ingredient_splitter.h"

#include <array>
#include <cassert>
#include <cstddef>

namespace rcpcnv {
namespace {

// The characters that open and make up a quantity. The blank and "." end a
// quantity: a mixed number is only read whole when written with "-".
constexpr std::string_view kQuantityChars = "-/0123456789";

// The constant texts, each followed by zero bytes up to the longest
// capacity, so that they are padded (see IngredientParts).
using PaddedText = std::array<char, kIngredientTextCapacity>;
static_assert(kQuantityTextCapacity <= kIngredientTextCapacity &&
              kUnitTextCapacity <= kIngredientTextCapacity);

// What a field without a quantity in front is given: one, of no unit.
constexpr PaddedText kNoQuantityBytes = {'1'};
constexpr std::string_view kNoQuantityText(kNoQuantityBytes.data(), 1);
constexpr PaddedText kNoUnitBytes = {'x', ' '};
constexpr std::string_view kNoUnitText(kNoUnitBytes.data(), 2);
// Stands in for the ingredient of a field that holds a single character.
constexpr PaddedText kUnknownIngredientBytes = {'?'};
constexpr std::string_view kUnknownIngredient(kUnknownIngredientBytes.data(),
                                              1);
// What an empty unit or ingredient text views.
constexpr PaddedText kNoTextBytes = {};
constexpr std::string_view kNoText(kNoTextBytes.data(), 0);

// The same set as a table: searching kQuantityChars called memchr for every
// character of a field, and the table took a whole conversion from 38.0 to
// 36.9 instructions per input byte (callgrind, 1 MB synthetic collection).
constexpr std::array<bool, 256> kIsQuantityChar = [] {
  std::array<bool, 256> table{};
  for (char c : kQuantityChars) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

bool IsQuantityChar(char c) {
  return kIsQuantityChar[static_cast<unsigned char>(c)];
}

// The blank and ".", which end a unit word, as a table too: one look-up for
// each character of the word in place of two comparisons took a whole
// conversion from 15.35 to 15.24 instructions per input byte (callgrind,
// 10 MB synthetic collection).
constexpr std::array<bool, 256> kEndsUnitWord = [] {
  std::array<bool, 256> table{};
  for (char c : {' ', '.'}) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

bool EndsUnitWord(char c) {
  return kEndsUnitWord[static_cast<unsigned char>(c)];
}

// The characters of `field` from `position` on, at most `count` of them
// and at most `capacity`, as assigning them to a text of that capacity
// would keep them. The parts are views, cut like this, rather than copies:
// an ingredient's texts are then copied once, into the store, which took a
// whole conversion from 32.8 to 32.2 instructions per input byte
// (callgrind, 1 MB synthetic collection). Cutting them without the check of
// the position that substr makes took one from 11.36 to 11.16 (callgrind,
// 10 MB synthetic collection). REQUIRES: position <= field.size().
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

// Positions count from 0 and `last` is the position of the field's final
// character, so no scan reads past it.
void SplitQuantityField(std::string_view field, IngredientParts& parts) {
  const std::size_t last = field.size() - 1;

  // The quantity run, and with it the character that ended it: the parser
  // drops a trailing blank, reads a trailing "." as part of the number and
  // rejects anything else, so 2lg gives no amount.
  std::size_t k = 0;
  while (k <= last && IsQuantityChar(field[k])) ++k;
  parts.quantity_text = Cut(field, 0, k + 1, kQuantityTextCapacity);

  while (k <= last && field[k] == ' ') ++k;
  std::size_t p = k;

  // The unit word, with the blank or "." that ended it.
  while (k < last && !EndsUnitWord(field[k])) ++k;
  if (p <= last) {
    parts.unit_text = Cut(field, p, k - p + 1, kUnitTextCapacity);
  }
  // The ingredient text, where there is one, starts after the unit text and
  // has the larger capacity, so it alone decides whether both are padded:
  // one test in place of two took a whole conversion from 13.58 to 13.55
  // instructions per input byte (callgrind, 10 MB synthetic collection).
  parts.padded = FitsInField(p, kUnitTextCapacity);

  // Only one blank after the unit word is skipped; a remainder of a single
  // character is dropped.
  if (k < last && field[k] == '.') ++k;
  if (k < last) p = field[k] == ' ' ? k + 1 : k;
  if (k < last && p < last) {
    parts.ingredient_text =
        Cut(field, p, std::string_view::npos, kIngredientTextCapacity);
    parts.padded = FitsInField(p, kIngredientTextCapacity);
  }
}

}  // namespace

IngredientParts SplitIngredientField(std::string_view field) {
  assert(!field.empty());
  IngredientParts parts;
  parts.unit_text = kNoText;
  parts.ingredient_text = kNoText;
  if (IsQuantityChar(field[0])) {
    SplitQuantityField(field, parts);
  } else {
    SplitNoQuantityField(field, parts);
  }
  return parts;
}

void MapIngredientField(std::string_view field, QuantityParseCache& quantities,
                        RecipeStore& store) {
  const IngredientParts parts = SplitIngredientField(field);
  bool error = false;
  Quantity quantity = quantities.ParsePadded(parts.quantity_text, &error);
  if (error) quantity = Quantity();
  if (parts.padded) {
    AddPaddedIngredient(store, quantity, parts.unit_text,
                        parts.ingredient_text);
  } else {
    AddIngredient(store, quantity, parts.unit_text, parts.ingredient_text);
  }
}

}  // namespace rcpcnv
