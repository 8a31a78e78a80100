#include "driver/recipe_changes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <system_error>

#include "common/text_case.h"
#include "driver/amount_memo.h"
#include "driver/unit_meaning.h"
#include "input/ingredient_splitter.h"
#include "input/mkc_fields.h"
#include "output/recipe_normaliser.h"
#include "quantity/quantity_formatter.h"

namespace rcpcnv {
namespace {

constexpr std::array<std::string_view, kChangeKindCount> kHeadings = {
    "Ingredient texts cut",
    "Unit words that became ea and moved into the text",
    "Unit codes that mean something else",
    "Amounts read otherwise than typed",
    "Servings read otherwise than typed",
    "Categories cut",
    "Fields cut at 50 characters",
    "Ingredients or directions dropped",
};

constexpr std::string_view kEachCode = "ea";
constexpr std::size_t kQuantityTextCut = 8;
// The parser keeps the first five characters of each part of an amount.
constexpr std::size_t kAmountPartCut = 5;

// Long enough for any text the finder puts together: a field with a few
// words around it.
using ChangeText = BoundedText<160>;

bool IsQuantityChar(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '/';
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimEnd(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}
std::string_view Trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return TrimEnd(text);
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return LowerChar(x) == LowerChar(y);
  });
}

// The position of `part` in `field` when it is a view of the field's bytes,
// or npos when it views a text of the splitter's own.
std::size_t PositionIn(std::string_view field, std::string_view part) {
  const std::less<const char*> before;
  const char* const begin = field.data();
  if (part.empty() || before(part.data(), begin) ||
      !before(part.data(), begin + field.size())) {
    return std::string_view::npos;
  }
  return static_cast<std::size_t>(part.data() - begin);
}

// What a field's number stands for, for the line that says it was cut; an
// empty view for the fields the conversion does not use.
std::string_view FieldName(int number) {
  if (number == kTitleField) return "the title";
  if (number >= kCategoryFields.front() && number <= kCategoryFields.back()) {
    return "a category";
  }
  if (number == kServingsField) return "the servings";
  if (number >= kFirstIngredientField && number <= kLastIngredientField) {
    return "an ingredient";
  }
  if ((number >= kFirstOpeningDirectionField &&
       number <= kLastOpeningDirectionField) ||
      number >= kFirstFurtherDirectionField) {
    return "a direction";
  }
  return {};
}

void AppendQuoted(ChangeText& text, std::string_view quoted) {
  text.Append('"');
  text.Append(quoted);
  text.Append('"');
}

void AppendCount(ChangeText& text, std::uint64_t count) {
  std::array<char, 20> digits;
  const auto [end, error] =
      std::to_chars(digits.data(), digits.data() + digits.size(), count);
  assert(error == std::errc());
  text.Append(std::string_view(digits.data(),
                               static_cast<std::size_t>(end - digits.data())));
}

// `entry` as normalising leaves it.
IngredientEntry Normalised(IngredientEntry entry, const UnitCodeTable& codes) {
  NormaliseIngredient(entry, codes);
  return entry;
}

// The number of characters of the word that normalising puts in front of
// the text of `entry`, before the text is cut to its capacity. Of the text,
// the rules that put a word in front of it look only at whether it names
// garlic (cloves of garlic keep "cl" in the text), and where a dash follows
// a blank, which moves no word. So the entry is normalised with a text that
// names garlic, or with none, and what stands in front of that is the word.
std::size_t WordPutInFront(const IngredientEntry& entry,
                           const UnitCodeTable& codes) {
  constexpr std::string_view kGarlic = "garlic";
  IngredientText cased = entry.text;
  CapitaliseText(cased);
  const bool garlic = cased.view().find("garlic") != std::string_view::npos ||
                      cased.view().find("Garlic") != std::string_view::npos;
  IngredientEntry probe = entry;
  probe.text.Assign(garlic ? kGarlic : std::string_view());
  return Normalised(probe, codes).text.size() - (garlic ? kGarlic.size() : 0);
}

// The recipe whose changes are being found, and where they go.
struct RecipeReport {
  std::string_view number;
  std::string_view title;
  ChangeSink& sink;

  void Report(ChangeKind kind, std::string_view typed, std::string_view written,
              std::string_view reason) const {
    sink.Report(number, title, {kind, typed, written, reason});
  }
};

void ReportFieldCuts(const RecordFields& fields, const RecipeReport& recipe) {
  const std::uint64_t cut = fields.CutFields();
  for (int number = 1; number <= kFieldCount; ++number) {
    const std::string_view name = FieldName(number);
    if ((cut >> (number - 1) & 1) == 0 || name.empty()) continue;
    ChangeText reason;
    reason.Append(name);
    reason.Append(" was longer than 50 characters; the rest was lost");
    recipe.Report(ChangeKind::kFieldCut, fields.Field(number), {},
                  reason.view());
  }
  if ((cut & RecordFields::kOutsideFieldsBit) != 0) {
    recipe.Report(ChangeKind::kFieldCut, {}, {},
                  "text outside the quoted fields of the line was lost");
  }
}

// A change of letter case is none; a cut is.
void ReportCategoryCuts(const RecordFields& fields, const RecipeStore& store,
                        const RecipeReport& recipe) {
  std::size_t slot = 0;
  for (int number : kCategoryFields) {
    const std::string_view field = fields.Field(number);
    if (field.empty() || field == kNoCategory) continue;
    const std::string_view kept = store.categories[slot++].view();
    if (EqualIgnoringCase(TrimEnd(field), kept)) continue;
    ChangeText typed("category ");
    AppendQuoted(typed, field);
    ChangeText written;
    if (kept.empty()) {
      written.Append("an empty category");
    } else {
      written.Append("category ");
      AppendQuoted(written, kept);
    }
    const bool blank_within =
        field.substr(0, CategoryName::kCapacity).find(' ') !=
        std::string_view::npos;
    recipe.Report(ChangeKind::kCategory, typed.view(), written.view(),
                  blank_within ? "a category keeps only its first word"
                               : "a category holds 11 characters");
  }
}

// What was typed, without blanks, a plus sign and leading zeros, against
// the number written; an empty field is no count to change.
void ReportServings(const RecordFields& fields, const RecipeStore& store,
                    const RecipeReport& recipe) {
  const std::string_view field = fields.Field(kServingsField);
  std::string_view plain = Trim(field);
  if (plain.empty()) return;
  if (plain.front() == '+') plain.remove_prefix(1);
  while (plain.size() > 1 && plain.front() == '0') plain.remove_prefix(1);
  std::array<char, 8> digits;
  const auto [end, error] = std::to_chars(
      digits.data(), digits.data() + digits.size(), store.servings);
  assert(error == std::errc());
  const std::string_view written_digits(
      digits.data(), static_cast<std::size_t>(end - digits.data()));
  if (plain == written_digits) return;
  ChangeText written("servings ");
  written.Append(written_digits);
  ChangeText typed("servings ");
  AppendQuoted(typed, field);
  std::string_view reason = "not a whole number of servings";
  if (!Trim(field.substr(std::min(field.size(), ServingsText::kCapacity)))
           .empty()) {
    reason = "only the first four characters are read";
  } else if (store.servings != kDefaultServings) {
    reason = "read as a number written otherwise";
  }
  recipe.Report(ChangeKind::kServings, typed.view(), written.view(), reason);
}

// A single record never fills the store, but the store keeps only so many
// entries.
void ReportDroppedEntries(const RecordFields& fields, const RecipeStore& store,
                          std::uint64_t dropped_ingredients,
                          const RecipeReport& recipe) {
  std::uint64_t directions = 0;
  for (int number = kFirstOpeningDirectionField;
       number <= kLastFurtherDirectionField; ++number) {
    const bool direction = number <= kLastOpeningDirectionField ||
                           number >= kFirstFurtherDirectionField;
    if (direction && !fields.Field(number).empty()) ++directions;
  }
  const auto kept_directions =
      static_cast<std::uint64_t>(store.direction_count);
  const std::uint64_t dropped_directions =
      directions > kept_directions ? directions - kept_directions : 0;
  if (dropped_ingredients + dropped_directions == 0) return;
  ChangeText reason;
  AppendCount(reason, dropped_ingredients);
  reason.Append(" ingredients and ");
  AppendCount(reason, dropped_directions);
  reason.Append(" directions dropped: a recipe holds 100 entries");
  recipe.Report(ChangeKind::kEntriesDropped, {}, {}, reason.view());
}

// One ingredient field as it was split and mapped, beside the entry written
// from it.
struct Ingredient {
  std::string_view field;
  IngredientParts parts;
  bool unreadable = false;  // the amount could not be read
  Quantity typed_quantity;  // what the amount was read as, 0 if unreadable
  IngredientEntry mapped;   // the entry before normalising
  std::size_t moved = 0;    // the size of the word put in front of the text
  bool with_amount = false;
};

// The characters of the field that the written text lacks, and a dropped
// first character.
void ReportTextCuts(const Ingredient& ingredient, ChangeText& reason) {
  const std::string_view field = ingredient.field;
  const IngredientParts& parts = ingredient.parts;
  reason.Clear();
  if (!ingredient.with_amount && field[0] != ' ') {
    reason.Append("its first character ");
    AppendQuoted(reason, field.substr(0, 1));
    reason.Append(field.size() == 1 ? " became \"?\"" : " was dropped");
  }
  const std::size_t text_at = PositionIn(field, parts.ingredient_text);
  const std::size_t unit_at = PositionIn(field, parts.unit_text);
  // Where the unit word ends in the field, past the 15 characters the unit
  // text keeps of it.
  std::size_t word_end = std::string_view::npos;
  std::string_view word_lost;
  if (ingredient.with_amount && unit_at != std::string_view::npos) {
    word_end = unit_at + parts.unit_text.size();
    if (parts.unit_text.size() == UnitWord::kCapacity) {
      std::size_t end = word_end;
      while (end < field.size() && field[end] != ' ' && field[end] != '.') {
        ++end;
      }
      word_lost = field.substr(word_end, end - word_end);
      word_end = end;
    }
  }
  std::string_view lost;
  if (text_at != std::string_view::npos) {
    // The text is cut to its capacity when it is split, and again when a
    // word is put in front of it; a mended dash takes one character less.
    const std::size_t split = parts.ingredient_text.size();
    IngredientText cased(parts.ingredient_text);
    CapitaliseText(cased);
    const std::size_t dash = cased.view().find(" -");
    const std::size_t mended = split - (dash == std::string_view::npos ? 0 : 1);
    const std::size_t room =
        IngredientText::kCapacity -
        std::min(ingredient.moved, IngredientText::kCapacity);
    std::size_t kept = split;
    if (mended > room) kept = room + (dash < room ? 1 : 0);
    lost = field.substr(text_at + kept);
  } else if (word_end != std::string_view::npos) {
    // A single character after the unit word is no text.
    lost = field.substr(word_end);
    if (!lost.empty() && lost.front() == '.') lost.remove_prefix(1);
    lost = Trim(lost);
  }
  if (!word_lost.empty()) {
    if (!reason.empty()) reason.Append("; ");
    reason.Append("the unit word lost ");
    AppendQuoted(reason, word_lost);
    reason.Append(": it holds 15 characters");
  }
  if (!lost.empty()) {
    if (!reason.empty()) reason.Append("; ");
    AppendQuoted(reason, lost);
    reason.Append(text_at != std::string_view::npos
                      ? " was cut off: the text holds 28 characters"
                      : " was dropped: a single character is no text");
  }
}

// A unit word moved into the text, or given a code that means something
// else; an empty reason for neither.
void ReportUnit(const Ingredient& ingredient, const IngredientEntry& written,
                ChangeText& reason) {
  reason.Clear();
  const std::string_view typed_unit =
      TrimEnd(ingredient.mapped.unit_word.view());
  if (ingredient.moved > 0) {
    reason.Assign("the unit ");
    AppendQuoted(reason, typed_unit);
    if (ingredient.moved == ingredient.mapped.unit_word.size()) {
      reason.Append(" became ea and went into the text");
    } else {
      reason.Append(" became ea, with ");
      AppendQuoted(
          reason,
          TrimEnd(written.text.view().substr(
              0, std::min(ingredient.moved, IngredientText::kCapacity))));
      reason.Append(" in the text");
    }
    return;
  }
  if (typed_unit.empty()) return;
  const std::string_view meaning =
      OtherUnitMeaning(written.unit_code.view(), typed_unit);
  if (meaning.empty()) return;
  reason.Assign(TrimEnd(written.unit_code.view()));
  reason.Append(" is ");
  reason.Append(meaning);
}

// First how the amount was read, then how it is shown; an empty reason for
// an amount shown as typed.
void ReportAmount(const Ingredient& ingredient, AmountMemo& amounts,
                  ChangeText& reason) {
  const std::string_view field = ingredient.field;
  std::size_t run = 0;
  while (run < field.size() && IsQuantityChar(field[run])) ++run;
  const std::string_view typed = field.substr(0, run);
  const char ender = run < field.size() ? field[run] : '\0';
  const bool more_amount =
      run + 1 < field.size() &&
      (ender == ' ' ? IsQuantityChar(field[run + 1])
                    : ender == '.' && IsDigit(field[run + 1]));
  std::size_t longest_part = 0;
  for (std::size_t part = 0; char c : ingredient.parts.quantity_text) {
    part = IsDigit(c) || c == '.' ? part + 1 : 0;
    longest_part = std::max(longest_part, part);
  }
  reason.Assign("the amount ");
  if (run > kQuantityTextCut) {
    AppendQuoted(reason, typed);
    reason.Append(" was cut to its first eight characters");
  } else if (ingredient.unreadable) {
    AppendQuoted(reason, TrimEnd(ingredient.parts.quantity_text));
    reason.Append(" could not be read, so it became 1");
  } else if (more_amount) {
    reason.Append("was read as ");
    AppendQuoted(reason, typed);
    reason.Append(ender == ' ' ? ": a blank ends it" : ": a full stop ends it");
  } else if (longest_part > kAmountPartCut) {
    AppendQuoted(reason, typed);
    reason.Append(" keeps only five digits of each part");
  } else if (ingredient.typed_quantity.IsZero()) {
    AppendQuoted(reason, typed);
    reason.Append(" is 0, which the file shows as 1");
  } else {
    const AmountMemo::Shown& shown = amounts.Show(ingredient.typed_quantity);
    if (shown.in_range && !shown.far) {
      reason.Clear();
      return;
    }
    AppendQuoted(reason, typed);
    if (!shown.in_range) {
      reason.Append(" is out of the range the file shows: +++++");
    } else {
      reason.Append(" is shown as ");
      reason.Append(Trim(shown.column.view()));
      reason.Append(", more than 5% away");
    }
  }
}

// `reason` is the caller's, to be written over.
void ReportIngredient(std::string_view field, const IngredientEntry& written,
                      const UnitCodeTable& codes, AmountMemo& amounts,
                      const RecipeReport& recipe, ChangeText& reason) {
  Ingredient ingredient;
  ingredient.field = field;
  ingredient.parts = SplitIngredientField(field);
  ingredient.typed_quantity =
      amounts.Read(ingredient.parts.quantity_text, &ingredient.unreadable);
  IngredientEntry& mapped = ingredient.mapped;
  mapped.quantity = ingredient.typed_quantity;
  mapped.unit_word.Assign(ingredient.parts.unit_text);
  mapped.unit_code.Assign(ingredient.parts.unit_text);
  mapped.text.Assign(ingredient.parts.ingredient_text);
  // The entry as mapped, normalised again, is the entry written.
  assert(Normalised(mapped, codes).text.view() == written.text.view() &&
         Normalised(mapped, codes).unit_code.view() ==
             written.unit_code.view());
  // Every word put in front comes with the code "ea".
  ingredient.moved =
      written.unit_code == kEachCode ? WordPutInFront(mapped, codes) : 0;
  ingredient.with_amount = IsQuantityChar(field[0]);

  // The line as written, put together for the first change only: most
  // ingredients have none.
  std::optional<ChangeText> line;
  const auto report = [&](ChangeKind kind) {
    if (reason.empty()) return;
    if (!line) {
      line.emplace(Trim(amounts.Show(written.quantity).column.view()));
      line->Append(' ');
      line->Append(written.unit_code.view());
      line->Append(' ');
      line->Append(written.text.view());
    }
    recipe.Report(kind, field, TrimEnd(line->view()), reason.view());
  };
  ReportTextCuts(ingredient, reason);
  report(ChangeKind::kIngredientText);
  if (!ingredient.with_amount) return;
  ReportUnit(ingredient, written, reason);
  report(ingredient.moved > 0 ? ChangeKind::kUnitMoved
                              : ChangeKind::kUnitMeaning);
  ReportAmount(ingredient, amounts, reason);
  report(ChangeKind::kAmount);
}

}  // namespace

std::string_view ChangeKindHeading(ChangeKind kind) {
  return kHeadings[static_cast<std::size_t>(kind)];
}

void ChangeFinder::FindChanges(const RecordFields& fields,
                               const RecipeStore& store,
                               std::string_view recipe_number,
                               ChangeSink& sink) {
  const RecipeReport recipe{recipe_number, store.title.view(), sink};
  ReportFieldCuts(fields, recipe);
  ReportCategoryCuts(fields, store, recipe);
  ReportServings(fields, store, recipe);
  // The store holds the ingredients in field order.
  std::size_t entry = 0;
  std::uint64_t dropped_ingredients = 0;
  ChangeText reason;
  for (int number = kFirstIngredientField; number <= kLastIngredientField;
       ++number) {
    const std::string_view field = fields.Field(number);
    if (field.empty()) continue;
    if (entry < static_cast<std::size_t>(store.ingredient_count)) {
      ReportIngredient(field, store.ingredients[entry++], codes_, amounts_,
                       recipe, reason);
    } else {
      ++dropped_ingredients;
    }
  }
  ReportDroppedEntries(fields, store, dropped_ingredients, recipe);
}

void ChangeList::Report(std::string_view recipe_number, std::string_view title,
                        const RecipeChange& change) {
  ++counts_[static_cast<std::size_t>(change.kind)];
  out_.Append("Recipe ");
  out_.Append(recipe_number);
  if (!title.empty()) {
    out_.Append(", ");
    out_.Append(title);
  }
  out_.Append(": ");
  if (!change.typed.empty()) {
    out_.Append(change.typed);
    if (!change.written.empty()) {
      out_.Append(" became ");
      out_.Append(change.written);
    }
    out_.Append(": ");
  }
  out_.AppendLine(change.reason);
}

void ChangeList::AppendSummary() {
  std::uint64_t total = 0;
  for (std::uint64_t count : counts_) total += count;
  if (total == 0) {
    out_.AppendLine("No recipe was changed.");
    return;
  }
  ChangeText line;
  AppendCount(line, total);
  line.Append(total == 1 ? " change:" : " changes:");
  out_.AppendLine(line.view());
  for (std::size_t kind = 0; kind < kChangeKindCount; ++kind) {
    if (counts_[kind] == 0) continue;
    line.Assign("  ");
    AppendCount(line, counts_[kind]);
    line.Append(' ');
    line.Append(kHeadings[kind]);
    out_.AppendLine(line.view());
  }
}

}  // namespace rcpcnv
