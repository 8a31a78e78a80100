#include "input/field_mapping.h"

namespace rcpcnv {

void MapTitle(const RecordFields& fields, bool lower_case_titles,
              RecipeStore& store) {
  (void)fields;
  (void)lower_case_titles;
  (void)store;
}

void MapRecordFields(const RecordFields& fields, RecipeStore& store) {
  (void)fields;
  (void)store;
}

}  // namespace rcpcnv
