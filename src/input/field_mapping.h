// Giving the fields of one MKC record their meaning: title, categories,
// servings and direction texts go into the recipe store, and the ingredient
// fields are handed one by one to the ingredient splitter.

#ifndef RCPCNV_INPUT_FIELD_MAPPING_H_
#define RCPCNV_INPUT_FIELD_MAPPING_H_

#include "input/record_fields.h"
#include "quantity/quantity_cache.h"
#include "recipe/recipe_store.h"

namespace rcpcnv {

// Sets the title from field 1; with `lower_case_titles` it is capitalised
// (first character upper case, all others lower case).
void MapTitle(const RecordFields& fields, bool lower_case_titles,
              RecipeStore& store);

// The mapping of the fields other than the title. It owns the cache that
// the ingredient quantities are read through, so one mapper serves a whole
// run.
class FieldMapper {
 public:
  FieldMapper() = default;
  FieldMapper(const FieldMapper&) = delete;
  FieldMapper& operator=(const FieldMapper&) = delete;

  // Sets categories, direction lines, servings and then the ingredients
  // from the other fields. REQUIRES: the store has been emptied since the
  // last record.
  void MapRecordFields(const RecordFields& fields, RecipeStore& store);

 private:
  QuantityParseCache quantities_;
};

}  // namespace rcpcnv

#endif  // RCPCNV_INPUT_FIELD_MAPPING_H_
