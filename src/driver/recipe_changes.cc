#include "driver/recipe_changes.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <system_error>

#include "common/text_case.h"
#include "input/ingredient_splitter.h"
#include "output/recipe_normaliser.h"
#include "quantity/quantity_formatter.h"
#include "quantity/quantity_parser.h"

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

// Field numbers of an MKC record, as field mapping gives them meaning.
constexpr int kTitleField = 1;
constexpr int kFirstCategoryField = 3;
constexpr int kLastCategoryField = 5;
constexpr int kServingsField = 15;
constexpr int kFirstIngredientField = 16;
constexpr int kLastIngredientField = 31;
constexpr int kFirstOpeningDirectionField = 13;
constexpr int kLastOpeningDirectionField = 14;
constexpr int kFirstFurtherDirectionField = 32;

constexpr std::string_view kNoCategory = "BLANK";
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

// What one unit code means, and the unit words that mean it: a typed word
// means the code when it is the start of one of them, or one of them with
// "s" or "es" after it.
struct UnitMeaning {
  std::string_view code;
  std::string_view meaning;
  std::array<std::string_view, 6> words;
};

constexpr auto kUnitMeanings = std::to_array<UnitMeaning>({
    {"ml", "a millilitre", {"ml", "milliliter", "millilitre"}},
    {"cc", "a cubic centimetre", {"cc", "cubic"}},
    {"cl", "a centilitre", {"cl", "centiliter", "centilitre"}},
    {"dl", "a decilitre", {"dl", "deciliter", "decilitre"}},
    {"l ", "a litre", {"l", "liter", "litre", "ltr"}},
    {"t ", "a teaspoon", {"t", "tsp", "teaspoon"}},
    {"ts", "a teaspoon", {"tsp", "tspn", "teaspoon"}},
    {"T ", "a tablespoon", {"tbsp", "tbs", "tblsp", "tblspn", "tablespoon"}},
    {"tb", "a tablespoon", {"tbsp", "tbs", "tblsp", "tblspn", "tablespoon"}},
    {"fl", "a fluid ounce", {"fl", "fluid"}},
    {"c ", "a cup", {"c", "cup"}},
    {"pt", "a pint", {"pt", "pint"}},
    {"qt", "a quart", {"qt", "quart"}},
    {"ga", "a gallon", {"gal", "gallon"}},
    {"mg", "a milligram", {"mg", "milligram"}},
    {"cg", "a centigram", {"cg", "centigram"}},
    {"dg", "a decigram", {"dg", "decigram"}},
    {"g ", "a gram", {"g", "gr", "gram"}},
    {"kg", "a kilogram", {"kg", "kilo", "kilogram"}},
    {"oz", "an ounce", {"oz", "0z", "ounce"}},
    {"lb", "a pound", {"lb", "pd", "pound"}},
    {"ea", "each", {"ea", "each"}},
    {"cn", "a can", {"can", "cn"}},
    {"pk", "a package", {"pk", "pkg", "pkt", "package", "pack", "packet"}},
    {"pn", "a pinch", {"pn", "pinch"}},
    {"dr", "a drop", {"drop"}},
    {"ds", "a dash", {"ds", "dsh", "dash"}},
    {"x ", "no unit", {"x"}},
});
static_assert(kUnitMeanings.size() == kUnitCodes.size());

// The letters and digits a unit word begins with, lower-cased: "tsp." gives
// tsp, "eggs," eggs.
BoundedText<UnitWord::kCapacity> WordOf(std::string_view unit_word) {
  BoundedText<UnitWord::kCapacity> word;
  for (char c : unit_word) {
    const char lower = LowerChar(c);
    if (!IsDigit(lower) && (lower < 'a' || lower > 'z')) break;
    word.Append(lower);
  }
  return word;
}

bool MeansWord(std::string_view typed, std::string_view word) {
  if (typed.empty() || word.empty()) return false;
  if (word.starts_with(typed)) return true;
  return typed.starts_with(word) && (typed.substr(word.size()) == "s" ||
                                     typed.substr(word.size()) == "es");
}

// The meaning of `code` when the typed unit word means something else, or
// an empty view.
std::string_view OtherMeaning(std::string_view code, std::string_view typed) {
  for (const UnitMeaning& unit : kUnitMeanings) {
    if (unit.code != code) continue;
    for (std::string_view word : unit.words) {
      if (MeansWord(typed, word)) return {};
    }
    return unit.meaning;
  }
  return {};
}

// The value an ingredient line shows in its quantity column, or false for
// " +++++ ".
bool ShownValue(const QuantityText& column, Quantity* value) {
  std::string_view text = Trim(column.view());
  std::int64_t whole = 0;
  std::uint64_t numerator = 0;
  std::uint64_t denominator = 1;
  const std::size_t slash = text.find('/');
  std::string_view whole_digits = text;
  if (slash != std::string_view::npos) {
    const std::size_t blank = text.find(' ');
    whole_digits = blank == std::string_view::npos ? std::string_view()
                                                   : text.substr(0, blank);
    const std::size_t from = blank == std::string_view::npos ? 0 : blank + 1;
    const std::string_view num = text.substr(from, slash - from);
    const std::string_view den = text.substr(slash + 1);
    if (std::from_chars(num.data(), num.data() + num.size(), numerator).ec !=
            std::errc() ||
        std::from_chars(den.data(), den.data() + den.size(), denominator).ec !=
            std::errc() ||
        denominator == 0) {
      return false;
    }
  }
  if (!whole_digits.empty() &&
      std::from_chars(whole_digits.data(),
                      whole_digits.data() + whole_digits.size(), whole)
              .ec != std::errc()) {
    return false;
  }
  *value =
      Quantity::FromInt(whole) + Quantity::FromRatio(numerator, denominator);
  return true;
}

// True when `shown` lies more than 5% away from `typed`. REQUIRES: typed is
// not zero.
bool FarFrom(Quantity shown, Quantity typed) {
  return (shown - typed).Abs() * Quantity::FromInt(20) > typed.Abs();
}

// What a field's number stands for, for the line that says it was cut; an
// empty view for the fields the conversion does not use.
std::string_view FieldName(int number) {
  if (number == kTitleField) return "the title";
  if (number >= kFirstCategoryField && number <= kLastCategoryField) {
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

}  // namespace

std::string_view ChangeKindHeading(ChangeKind kind) {
  return kHeadings[static_cast<std::size_t>(kind)];
}

// The recipe whose changes are being found, and where they go.
struct ChangeFinder::Recipe {
  std::string_view number;
  std::string_view title;
  ChangeSink& sink;

  void Report(ChangeKind kind, std::string_view typed, std::string_view written,
              std::string_view reason) const {
    sink.Report(number, title, {kind, typed, written, reason});
  }
};

void ChangeFinder::FindChanges(const RecordFields& fields,
                               const RecipeStore& store,
                               std::string_view recipe_number,
                               ChangeSink& sink) {
  const Recipe recipe{recipe_number, store.title.view(), sink};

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

  // Categories: a case change is no change; a cut is.
  std::size_t slot = 0;
  for (int number = kFirstCategoryField; number <= kLastCategoryField;
       ++number) {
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

  // Servings: what was typed, without blanks, a plus sign and leading
  // zeros, against the number written.
  const std::string_view servings_field = fields.Field(kServingsField);
  std::string_view typed_servings = Trim(servings_field);
  if (!typed_servings.empty()) {
    std::array<char, 8> digits;
    const auto [end, error] = std::to_chars(
        digits.data(), digits.data() + digits.size(), store.servings);
    assert(error == std::errc());
    const std::string_view written_digits(
        digits.data(), static_cast<std::size_t>(end - digits.data()));
    std::string_view plain = typed_servings;
    if (plain.front() == '+') plain.remove_prefix(1);
    while (plain.size() > 1 && plain.front() == '0') plain.remove_prefix(1);
    if (plain != written_digits) {
      ChangeText typed("servings ");
      AppendQuoted(typed, servings_field);
      ChangeText written("servings ");
      written.Append(written_digits);
      std::string_view reason = "not a whole number of servings";
      if (!Trim(servings_field.substr(
                    std::min(servings_field.size(), ServingsText::kCapacity)))
               .empty()) {
        reason = "only the first four characters are read";
      } else if (store.servings != kDefaultServings) {
        reason = "read as a number written otherwise";
      }
      recipe.Report(ChangeKind::kServings, typed.view(), written.view(),
                    reason);
    }
  }

  // Ingredients, in field order as the store holds them.
  std::size_t entry = 0;
  std::uint64_t dropped_ingredients = 0;
  for (int number = kFirstIngredientField; number <= kLastIngredientField;
       ++number) {
    const std::string_view field = fields.Field(number);
    if (field.empty()) continue;
    if (entry >= static_cast<std::size_t>(store.ingredient_count)) {
      ++dropped_ingredients;
      continue;
    }
    FindIngredientChanges(recipe, field, store.ingredients[entry++]);
  }
  std::uint64_t directions = 0;
  for (int number = kFirstOpeningDirectionField; number <= kFieldCount;
       ++number) {
    if (number > kLastOpeningDirectionField &&
        number < kFirstFurtherDirectionField) {
      continue;
    }
    if (!fields.Field(number).empty()) ++directions;
  }
  const auto kept_directions =
      static_cast<std::uint64_t>(store.direction_count);
  const std::uint64_t dropped_directions =
      directions > kept_directions ? directions - kept_directions : 0;
  if (dropped_ingredients + dropped_directions > 0) {
    ChangeText reason;
    AppendCount(reason, dropped_ingredients);
    reason.Append(" ingredients and ");
    AppendCount(reason, dropped_directions);
    reason.Append(" directions dropped: a recipe holds 100 entries");
    recipe.Report(ChangeKind::kEntriesDropped, {}, {}, reason.view());
  }
}

void ChangeFinder::FindIngredientChanges(const Recipe& recipe,
                                         std::string_view field,
                                         const IngredientEntry& written) {
  const IngredientParts parts = SplitIngredientField(field);
  bool unreadable = false;
  const Quantity typed_quantity =
      ParseQuantity(parts.quantity_text, &unreadable);
  IngredientEntry mapped;
  mapped.quantity = unreadable ? Quantity() : typed_quantity;
  mapped.unit_word.Assign(parts.unit_text);
  mapped.unit_code.Assign(parts.unit_text);
  mapped.text.Assign(parts.ingredient_text);
  // The entry as mapped, normalised again, is the entry written.
  assert(Normalised(mapped, codes_).text.view() == written.text.view() &&
         Normalised(mapped, codes_).unit_code.view() ==
             written.unit_code.view());
  const std::size_t moved = WordPutInFront(mapped);

  const QuantityText column = FormatQuantity(written.quantity);
  ChangeText line(Trim(column.view()));
  line.Append(' ');
  line.Append(written.unit_code.view());
  line.Append(' ');
  line.Append(written.text.view());
  const std::string_view written_line = TrimEnd(line.view());
  const auto report = [&](ChangeKind kind, std::string_view reason) {
    recipe.Report(kind, field, written_line, reason);
  };
  const bool with_amount = IsQuantityChar(field[0]);

  // The text: the characters of the field that the written text lacks.
  ChangeText reason;
  if (!with_amount && field[0] != ' ') {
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
  if (with_amount && unit_at != std::string_view::npos) {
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
        IngredientText::kCapacity - std::min(moved, IngredientText::kCapacity);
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
  if (!reason.empty()) report(ChangeKind::kIngredientText, reason.view());
  if (!with_amount) return;

  // The unit.
  const std::string_view typed_unit = TrimEnd(mapped.unit_word.view());
  if (moved > 0) {
    reason.Assign("the unit ");
    AppendQuoted(reason, typed_unit);
    const std::string_view front = TrimEnd(written.text.view().substr(
        0, std::min(moved, IngredientText::kCapacity)));
    if (moved == mapped.unit_word.size()) {
      reason.Append(" became ea and went into the text");
    } else {
      reason.Append(" became ea, with ");
      AppendQuoted(reason, front);
      reason.Append(" in the text");
    }
    report(ChangeKind::kUnitMoved, reason.view());
  } else if (!typed_unit.empty()) {
    const std::string_view meaning =
        OtherMeaning(written.unit_code.view(), WordOf(typed_unit).view());
    if (!meaning.empty()) {
      reason.Assign(TrimEnd(written.unit_code.view()));
      reason.Append(" is ");
      reason.Append(meaning);
      report(ChangeKind::kUnitMeaning, reason.view());
    }
  }

  // The amount: first how it was read, then how it is shown.
  std::size_t run = 0;
  while (run < field.size() && IsQuantityChar(field[run])) ++run;
  const char ender = run < field.size() ? field[run] : '\0';
  const bool more_amount =
      run + 1 < field.size() &&
      (ender == ' ' ? IsQuantityChar(field[run + 1])
                    : ender == '.' && IsDigit(field[run + 1]));
  std::size_t longest_part = 0;
  for (std::size_t i = 0, part = 0; i < parts.quantity_text.size(); ++i) {
    const char c = parts.quantity_text[i];
    part = IsDigit(c) || c == '.' ? part + 1 : 0;
    longest_part = std::max(longest_part, part);
  }
  reason.Assign("the amount ");
  if (run > kQuantityTextCut) {
    AppendQuoted(reason, field.substr(0, run));
    reason.Append(" was cut to its first eight characters");
  } else if (unreadable) {
    AppendQuoted(reason, TrimEnd(parts.quantity_text));
    reason.Append(" could not be read, so it became 1");
  } else if (more_amount) {
    reason.Append("was read as ");
    AppendQuoted(reason, field.substr(0, run));
    reason.Append(ender == ' ' ? ": a blank ends it" : ": a full stop ends it");
  } else if (longest_part > kAmountPartCut) {
    AppendQuoted(reason, field.substr(0, run));
    reason.Append(" keeps only five digits of each part");
  } else if (typed_quantity.IsZero()) {
    AppendQuoted(reason, field.substr(0, run));
    reason.Append(" is 0, which the file shows as 1");
  } else {
    AppendQuoted(reason, field.substr(0, run));
    Quantity shown;
    const QuantityText typed_column = FormatQuantity(typed_quantity);
    if (!ShownValue(typed_column, &shown)) {
      reason.Append(" is out of the range the file shows: +++++");
    } else if (FarFrom(shown, typed_quantity)) {
      reason.Append(" is shown as ");
      reason.Append(Trim(typed_column.view()));
      reason.Append(", more than 5% away");
    } else {
      return;
    }
  }
  report(ChangeKind::kAmount, reason.view());
}

// Of the text, the rules that put a word in front of it look only at
// whether it names garlic (cloves of garlic keep "cl" in the text), and
// where a dash follows a blank, which moves no word. So the entry is
// normalised with a text that names garlic, or with none, and what stands
// in front of that is the word.
std::size_t ChangeFinder::WordPutInFront(const IngredientEntry& entry) {
  constexpr std::string_view kGarlic = "garlic";
  IngredientText cased = entry.text;
  CapitaliseText(cased);
  const bool garlic = cased.view().find("garlic") != std::string_view::npos ||
                      cased.view().find("Garlic") != std::string_view::npos;
  IngredientEntry probe = entry;
  probe.text.Assign(garlic ? kGarlic : std::string_view());
  return Normalised(probe, codes_).text.size() - (garlic ? kGarlic.size() : 0);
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
