// Fitting the recipe in the store to the import format before it is
// written: categories capitalised and without trailing blanks, servings
// from 1 to 9999, and for every ingredient a capitalised text, one of the
// accepted unit codes and never a zero quantity. A short unit word that had
// to become "ea" is kept in its entry, for the writer to announce on the
// progress stream.

#ifndef RCPCNV_OUTPUT_RECIPE_NORMALISER_H_
#define RCPCNV_OUTPUT_RECIPE_NORMALISER_H_

#include <array>
#include <cstdint>

#include "output/unit_codes.h"
#include "recipe/recipe_store.h"

namespace rcpcnv {

class RecipeNormaliser {
 public:
  // `codes` must be filled by InitUnitCodes before the first recipe, and
  // outlive the normaliser.
  explicit RecipeNormaliser(const UnitCodeTable& codes);
  RecipeNormaliser(const RecipeNormaliser&) = delete;
  RecipeNormaliser& operator=(const RecipeNormaliser&) = delete;

  // Rewrites the categories, the servings and every ingredient in use, its
  // invalid_unit included.
  void NormaliseRecipe(RecipeStore& store) const;

  // Rewrites the categories and the servings alone.
  void NormaliseHeading(RecipeStore& store) const;

  // Rewrites one ingredient entry in use, its invalid_unit included.
  void NormaliseEntry(IngredientEntry& entry) const;

  // The row that settles `code`, the unit text's first two characters, where
  // no rule after the tablespoon and case rule but the remap table can change
  // it: the code that rule makes of it is accepted or remapped, and neither
  // "cl", which the cloves rule may change, nor "ca", which the carrots rule
  // may change. Each accepted code settles as itself, each remapped one as
  // its row of kUnitRemapTable. nullptr for any other code, a code of fewer
  // than two characters included.
 private:
  const UnitRemap* SettledUnit(const UnitCode& code) const;

  const UnitCodeTable& codes_;
  // One entry per pair of two characters (see UnitCodeTable), holding 0 or
  // one more than the row of the settled units that SettledUnit returns.
  std::array<std::uint8_t, 256 * 256> settled_;
};

// Normalises one ingredient entry as NormaliseRecipe does, each rule in
// turn, without the look-up that settles most entries at once. `codes` must
// be filled by InitUnitCodes.
void NormaliseIngredient(IngredientEntry& entry, const UnitCodeTable& codes);

}  // namespace rcpcnv

#endif  // RCPCNV_OUTPUT_RECIPE_NORMALISER_H_
