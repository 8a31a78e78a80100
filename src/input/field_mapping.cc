#include "input/field_mapping.h"

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/text_case.h"
#include "input/filled_fields.h"
#include "input/ingredient_splitter.h"
#include "input/mkc_fields.h"

namespace rcpcnv {
namespace {

// The two bases a servings count may be written in; "$" marks hexadecimal.
constexpr int kDecimal = 10;
constexpr int kHexadecimal = 16;
constexpr char kHexadecimalMark = '$';

// A field left unset holds kNoCategory. Only the first word of a field is a
// category; a field that begins with a blank still takes its slot, which
// then stays empty.
void MapCategories(const RecordFields& fields, RecipeStore& store) {
  std::size_t taken = 0;
  for (int number : kCategoryFields) {
    const std::string_view field = fields.Field(number);
    if (field.empty() || field == kNoCategory) continue;
    const std::string_view kept = field.substr(0, CategoryName::kCapacity);
    store.categories[taken++].Assign(kept.substr(0, kept.find(' ')));
  }
}

void AddDirectionFields(const RecordFields& fields, FieldSet filled, int first,
                        int last, RecipeStore& store) {
  ForEachField(FieldsBetween(filled, first, last), [&](int number) {
    // The field is copied whole, as the title is (see RecordFields).
    if (DirectionLine* line = TakeDirection(store)) {
      line->AssignFromPadded<FieldText::kCapacity>(fields.Field(number));
    }
  });
}

// The value of `c` as a digit of `base`, the letters A to F in either case
// included, or -1 when it is none.
int DigitValue(char c, int base) {
  int value = kHexadecimal;
  if (c >= '0' && c <= '9') {
    value = c - '0';
  } else if (c >= 'A' && c <= 'F') {
    value = c - 'A' + 10;
  } else if (c >= 'a' && c <= 'f') {
    value = c - 'a' + 10;
  }
  return value < base ? value : -1;
}

// Reads `text` as blanks, an optional sign, and decimal digits or "$" and
// hexadecimal digits, with nothing after them. Returns false for any other
// text. REQUIRES: text is no longer than a servings text, so the value
// cannot overflow.
static_assert(ServingsText::kCapacity <= 7,
              "a servings text of hexadecimal digits must fit an int");
bool ReadWholeNumber(std::string_view text, int* value) {
  assert(text.size() <= ServingsText::kCapacity);
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int base = kDecimal;
  if (i < text.size() && text[i] == kHexadecimalMark) {
    base = kHexadecimal;
    ++i;
  }
  if (i == text.size()) return false;
  int magnitude = 0;
  for (; i < text.size(); ++i) {
    const int digit = DigitValue(text[i], base);
    if (digit < 0) return false;
    magnitude = magnitude * base + digit;
  }
  *value = negative ? -magnitude : magnitude;
  return true;
}

void MapServings(const RecordFields& fields, RecipeStore& store) {
  ServingsText& text = store.servings_text;
  text.Assign(fields.Field(kServingsField));
  while (text.size() > 1 && text[0] == ' ') text.RemovePrefix(1);
  int value = 0;
  // A count below zero has no meaning, and the count is unsigned: it is
  // treated like any other text that is not a count.
  if (ReadWholeNumber(text.view(), &value) && value >= 0) {
    store.servings = static_cast<std::uint16_t>(value);
  } else {
    store.servings = kDefaultServings;
  }
}

}  // namespace

void MapTitle(const RecordFields& fields, bool lower_case_titles,
              RecipeStore& store) {
  // The field is copied whole, as direction fields are (see RecordFields).
  store.title.AssignFromPadded<FieldText::kCapacity>(fields.Field(kTitleField));
  if (lower_case_titles) CapitaliseText(store.title);
}

void FieldMapper::MapRecordFields(const RecordFields& fields,
                                  RecipeStore& store) {
  // Only the fields with text are visited, in place of a test of every
  // field of each range.
  const FieldSet filled = FilledFields(fields.Sizes());
  MapCategories(fields, store);
  AddDirectionFields(fields, filled, kFirstOpeningDirectionField,
                     kLastOpeningDirectionField, store);
  MapServings(fields, store);
  AddDirectionFields(fields, filled, kFirstFurtherDirectionField,
                     kLastFurtherDirectionField, store);
  MapIngredientFields(
      fields,
      FieldsBetween(filled, kFirstIngredientField, kLastIngredientField),
      quantities_, store);
}

}  // namespace rcpcnv
