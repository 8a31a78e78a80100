// Cutting one ingredient field, such as 1-1/2 c. sugar, packed, into its
// quantity text, unit text and ingredient text, and adding the ingredient to
// the recipe store.

#ifndef RCPCNV_INPUT_INGREDIENT_SPLITTER_H_
#define RCPCNV_INPUT_INGREDIENT_SPLITTER_H_

#include <cstddef>
#include <string_view>

#include "common/vector_isa.h"
#include "input/filled_fields.h"
#include "input/record_fields.h"
#include "quantity/quantity_cache.h"
#include "recipe/recipe_store.h"

namespace rcpcnv {

// The capacities of the three texts cut from an ingredient field: the unit
// and ingredient texts are cut as the store keeps them, and every quantity
// text is short enough for the quantity cache to remember.
inline constexpr std::size_t kQuantityTextCapacity = 8;
inline constexpr std::size_t kUnitTextCapacity = UnitWord::kCapacity;
inline constexpr std::size_t kIngredientTextCapacity =
    IngredientText::kCapacity;
static_assert(kQuantityTextCapacity <= QuantityParseCache::kLongestText &&
              QuantityParseCache::kLongestText <= FieldText::kCapacity);
static_assert(UnitCode::kCapacity <= kUnitTextCapacity);

// The three texts, as views of the field (or of constant texts), each cut to
// its capacity. The unit and ingredient texts are padded when, given that
// FieldText::kCapacity bytes are readable from the field's data() on, as
// they are from every field of a RecordFields, their capacities are
// readable from their own data() on: the constant texts always are, and a
// view of the field is unless it starts too near the field's end. The
// quantity text, at the start of the field or constant, is always padded.
struct IngredientParts {
  std::string_view quantity_text;
  std::string_view unit_text;
  std::string_view ingredient_text;
  bool padded = true;
};

// Returns the three texts of `field`; they stay valid as long as the field's
// bytes do. A field that begins with a digit, "-" or "/" gives its leading
// run of those characters together with the one character that ended it,
// then its next word with the blank or "." that ended it, then the rest
// (empty when only one character is left). Any other field gives the
// quantity text "1", the unit text "x " and its text from the second
// character on, leading blanks removed ("?" when there is no second
// character). The bytes after the field take no part. REQUIRES: field is
// not empty, and FieldText::kCapacity bytes are readable from field.data()
// on.
IngredientParts SplitIngredientField(std::string_view field);

// The two ways SplitIngredientField can be built, for the tests to run
// both: byte by byte, and over sixteen bytes at once where SSE2 is there.
IngredientParts SplitIngredientFieldByBytes(std::string_view field);
#if RCPCNV_SSE2
IngredientParts SplitIngredientFieldBySse2(std::string_view field);
#endif

// Splits `field`, reads its quantity through `quantities` (0 when the text is
// not a quantity) and adds the ingredient to `store`. REQUIRES: field is not
// empty, and FieldText::kCapacity bytes are readable from field.data() on.
void MapIngredientField(std::string_view field, QuantityParseCache& quantities,
                        RecipeStore& store);

// Maps every field of `fields` in `ingredient_fields` so, in the order of
// their numbers. The loop lies beside the mapping of one field, so that the
// mapping is compiled into it whatever the caller's size, without a call
// per field.
void MapIngredientFields(const RecordFields& fields, FieldSet ingredient_fields,
                         QuantityParseCache& quantities, RecipeStore& store);

}  // namespace rcpcnv

#endif  // RCPCNV_INPUT_INGREDIENT_SPLITTER_H_
