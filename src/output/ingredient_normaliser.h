// Fitting one ingredient entry to the import format just before it is
// written: capitalised text, one of the accepted unit codes, never a zero
// quantity. A short unit word that had to become "ea" is announced on the
// progress stream.

#ifndef RCPCNV_OUTPUT_INGREDIENT_NORMALISER_H_
#define RCPCNV_OUTPUT_INGREDIENT_NORMALISER_H_

#include <string_view>

#include "common/buffered_writer.h"
#include "output/unit_codes.h"
#include "quantity/quantity_cache.h"
#include "recipe/recipe_store.h"

namespace rcpcnv {

// Rewrites `entry` in place; may write the two-line "Invalid unit" warning
// to `progress`, its quantity formatted through `quantities`. REQUIRES:
// `codes` was filled by InitUnitCodes.
void NormaliseIngredient(IngredientEntry& entry, const UnitCodeTable& codes,
                         QuantityCache& quantities, BufferedWriter& progress);

// Appends one ingredient line: the seven-column quantity, formatted through
// `quantities` ("      1" for a zero quantity), a space, `unit_code`, a
// space and `text`, ended by CR LF.
void AppendIngredientLine(Quantity quantity, std::string_view unit_code,
                          std::string_view text, QuantityCache& quantities,
                          BufferedWriter& out);

}  // namespace rcpcnv

#endif  // RCPCNV_OUTPUT_INGREDIENT_NORMALISER_H_
