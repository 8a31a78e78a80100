// What the conversion changed in the cook's recipes. The import format keeps
// only so much: texts are cut to their capacities, unit words become unit
// codes or move into the ingredient text, amounts are read up to the first
// character that ends them and shown as kitchen fractions, and servings and
// categories are read only in part. The change finder looks at each recipe
// once it is written, beside the fields it came from, and reports every
// such rewrite to a sink, one change at a time. The conversion runs without
// a finder unless it is given a sink.

#ifndef RCPCNV_DRIVER_RECIPE_CHANGES_H_
#define RCPCNV_DRIVER_RECIPE_CHANGES_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/bounded_text.h"
#include "common/buffered_writer.h"
#include "driver/amount_memo.h"
#include "input/record_fields.h"
#include "output/unit_codes.h"
#include "recipe/recipe_store.h"

namespace rcpcnv {

// The kinds of change, in the order a list shows them.
enum class ChangeKind : std::uint8_t {
  kIngredientText,  // part of an ingredient's text dropped
  kUnitMoved,       // a unit word became "ea" and moved into the text
  kUnitMeaning,     // a unit word became a code that means something else
  kAmount,          // an amount read or shown otherwise than typed
  kServings,        // servings read otherwise than typed
  kCategory,        // a category cut to its first word or its capacity
  kFieldCut,        // a field of the export longer than the fields hold
  kEntriesDropped,  // ingredients or directions beyond the store's capacity
};
inline constexpr std::size_t kChangeKindCount = 8;

// The heading of a kind, as a list of changes groups them.
std::string_view ChangeKindHeading(ChangeKind kind);

// One change. The texts stay valid only during the call that reports it.
struct RecipeChange {
  ChangeKind kind;
  std::string_view typed;    // what the export holds; may be empty
  std::string_view written;  // what the import file holds; may be empty
  std::string_view reason;   // why, in the cook's words
};

class ChangeSink {
 public:
  virtual ~ChangeSink() = default;

  // Takes one change of the recipe numbered `recipe_number` (its digits, as
  // the progress line shows them) with the title `title`.
  virtual void Report(std::string_view recipe_number, std::string_view title,
                      const RecipeChange& change) = 0;
};

// Finds the changes of one recipe after another.
class ChangeFinder {
 public:
  // `codes` must be filled by InitUnitCodes and outlive the finder.
  explicit ChangeFinder(const UnitCodeTable& codes) : codes_(codes) {}
  ChangeFinder(const ChangeFinder&) = delete;
  ChangeFinder& operator=(const ChangeFinder&) = delete;

  // Reports to `sink` every change between `fields`, the record as read, and
  // `store`, the recipe made of it as normalising left it. REQUIRES: the
  // store holds the recipe of these fields, normalised.
  void FindChanges(const RecordFields& fields, const RecipeStore& store,
                   std::string_view recipe_number, ChangeSink& sink);

 private:
  const UnitCodeTable& codes_;
  AmountMemo amounts_;
};

// A sink that writes each change as one line ("Recipe 12, Beef Stew: 2
// pints water became 2 pn Water: pn is a pinch") and counts them by kind.
class ChangeList : public ChangeSink {
 public:
  // `out` must outlive the list.
  explicit ChangeList(BufferedWriter& out) : out_(out) {}

  void Report(std::string_view recipe_number, std::string_view title,
              const RecipeChange& change) override;

  // Appends the counts by kind, one line each, after a line that gives the
  // total; one line "No recipe was changed." when there were none.
  void AppendSummary();

 private:
  BufferedWriter& out_;
  std::array<std::uint64_t, kChangeKindCount> counts_{};
};

}  // namespace rcpcnv

#endif  // RCPCNV_DRIVER_RECIPE_CHANGES_H_
