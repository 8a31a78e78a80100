// Fitting one ingredient entry to the import format just before it is
// written: capitalised text, one of the accepted unit codes, never a zero
// quantity. A short unit word that had to become "ea" is announced on the
// progress stream, by the writer, with the lines made here.

#ifndef RCPCNV_OUTPUT_INGREDIENT_NORMALISER_H_
#define RCPCNV_OUTPUT_INGREDIENT_NORMALISER_H_

#include <cassert>
#include <cstddef>
#include <optional>
#include <string_view>

#include "common/buffered_writer.h"
#include "output/unit_codes.h"
#include "quantity/quantity_formatter.h"
#include "recipe/recipe_store.h"

namespace rcpcnv {

// Rewrites `entry` in place. Returns the code a short unit word gave when it
// had to become "ea", which the progress stream announces; nothing when no
// warning is due. REQUIRES: `codes` was filled by InitUnitCodes.
std::optional<UnitCode> NormaliseIngredient(IngredientEntry& entry,
                                            const UnitCodeTable& codes);

// Does what NormaliseIngredient does, applying every rule in turn where
// NormaliseIngredient takes a short cut for the most common entries.
std::optional<UnitCode> NormaliseIngredientByRules(IngredientEntry& entry,
                                                   const UnitCodeTable& codes);

// Appends the first line of the warning for `refused_code`, the one the
// ingredient line as written follows: Invalid unit (refused_code) changed
// to "ea".
void AppendInvalidUnitLine(std::string_view refused_code,
                           BufferedWriter& progress);

// Appends one ingredient line: `quantity_column` (the seven columns
// FormatQuantity gives), a space, `unit_code`, a space and `text`, ended by
// CR LF. REQUIRES: unit_code has both characters, as every code that
// NormaliseIngredient leaves has. Inline, so that the writer's loop over
// the entries holds it whole, without a call per ingredient.
inline void AppendIngredientLine(const QuantityText& quantity_column,
                                 const UnitCode& unit_code,
                                 const IngredientText& text,
                                 BufferedWriter& out) {
  assert(unit_code.full());
  // The line is put together in the buffer (see AppendLineOf).
  constexpr std::size_t kLongestLine = QuantityText::kCapacity + 1 +
                                       UnitCode::kCapacity + 1 +
                                       IngredientText::kCapacity;
  out.AppendLineOf<kLongestLine>(quantity_column, ' ', unit_code, ' ', text);
}

}  // namespace rcpcnv

#endif  // RCPCNV_OUTPUT_INGREDIENT_NORMALISER_H_
