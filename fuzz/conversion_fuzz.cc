// Fuzz target for the whole conversion. Arbitrary bytes go through
// ConvertCollection, and everything the output and progress writers receive
// is checked against the layout that every run keeps, whatever the input: a
// broken property aborts, so that libFuzzer keeps the input that broke it.
//
// Each input is converted three times:
//  1. as it stands, read in whole blocks; every property below is checked,
//     and the block titles are compared with field 1 of each input line;
//  2. with /t, read a few bytes at a time as from a pipe; the same
//     properties, and the result equals run 1 but for the capitalised titles;
//  3. into sinks that give up after some bytes, as a full disk does; the run
//     must not end as a success, and what the sinks took is the start of
//     what run 1 wrote.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/buffered_writer.h"
#include "common/test_doubles.h"
#include "driver/conversion.h"
#include "input/record_fields.h"
#include "input/record_reader.h"
#include "recipe/recipe_store.h"

namespace rcpcnv {
namespace {

// The build sets the cap (fuzz/CMakeLists.txt) and gives libFuzzer the same
// -max_len; longer inputs reach no new code.
constexpr std::size_t kMaxInput = RCPCNV_FUZZ_MAX_INPUT;

constexpr std::string_view kBlockHeader =
    "----- Recipe in Dish-Keeper v6.2 Importable Format";
constexpr std::string_view kTitleLabel = "     Title: ";
constexpr std::string_view kCategoriesLabel = "Categories: ";
constexpr std::string_view kServingsLabel = "  Servings: ";
constexpr std::string_view kNoIngredientsLine = "      1 x  (No Ingredients)";
constexpr std::string_view kDirectionIndent = "  ";
constexpr std::string_view kBlockEnd = "-----";
constexpr std::string_view kWarningStart = " Invalid unit (";
constexpr std::string_view kWarningEnd = ") changed to \"ea\".";
constexpr std::string_view kOutOfRange = " +++++ ";

// The import format's unit codes, written out here rather than taken from
// the converter's own table, so that a wrong entry there shows.
constexpr std::array<std::string_view, 28> kUnitCodes = {
    "ml", "cc", "cl", "dl", "l ", "t ", "ts", "T ", "tb", "fl",
    "c ", "pt", "qt", "ga", "mg", "cg", "dg", "g ", "kg", "oz",
    "lb", "ea", "cn", "pk", "pn", "dr", "ds", "x ",
};

// A record has 16 ingredient fields (16 to 31) and 21 direction fields (13,
// 14 and 32 to 50); the reflow only ever joins lines.
constexpr std::size_t kMaxIngredientLines = 16;
constexpr std::size_t kMaxDirectionLines = 21;
constexpr std::size_t kQuantityWidth = 7;
constexpr std::size_t kMaxIngredientLine =
    kQuantityWidth + 4 + IngredientText::kCapacity;
// Every direction line but the last ends where a space was, within 74.
constexpr std::size_t kMaxInnerDirection = DirectionLine::kCapacity - 1;
constexpr unsigned kMaxServings = 9999;
constexpr unsigned kMaxWholeQuantity = 500000;
constexpr unsigned kMaxMixedWhole = 999;

void PrintEscaped(std::string_view bytes) {
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte < 127 && byte != '\\') {
      std::fputc(byte, stderr);
    } else {
      std::fprintf(stderr, "\\x%02x", byte);
    }
  }
}

[[noreturn]] void Violated(std::string_view property, std::string_view line) {
  std::fprintf(stderr, "conversion_fuzz: broken: %.*s\n  at: \"",
               static_cast<int>(property.size()), property.data());
  PrintEscaped(line.substr(0, 200));
  std::fprintf(stderr, "\"\n");
  std::abort();
}

void Require(bool holds, std::string_view property,
             std::string_view line = {}) {
  if (!holds) Violated(property, line);
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The /t rule: first character upper case, every other lower case.
std::string Capitalised(std::string_view text) {
  std::string result(text);
  for (std::size_t i = 0; i < result.size(); ++i) {
    char c = result[i];
    if (i == 0 && IsLower(c)) result[i] = static_cast<char>(c - 'a' + 'A');
    if (i > 0 && IsUpper(c)) result[i] = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

bool IsCapitalised(std::string_view text) { return Capitalised(text) == text; }

// Splits `bytes` into lines, each of which must end with CR LF and hold no
// CR or LF of its own.
std::vector<std::string_view> SplitLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    std::size_t end = bytes.find(kLineEnd);
    Require(end != std::string_view::npos, "every line ends with CR LF", bytes);
    std::string_view line = bytes.substr(0, end);
    Require(line.find_first_of("\r\n") == std::string_view::npos,
            "no CR or LF inside a line", line);
    lines.push_back(line);
    bytes.remove_prefix(end + kLineEnd.size());
  }
  return lines;
}

// --- What the input says, worked out from its bytes alone. ---

struct ExpectedRun {
  bool refused = false;             // first byte not a double quote
  std::vector<std::string> titles;  // field 1 of each record, in order
};

// A record is a line up to LF; a last line without LF counts only when it
// opens a field. Field 1 holds what follows the first quote, up to the next
// opening quote, without the quotes, CRs and the commas outside quotes.
ExpectedRun ReadExpected(std::string_view input) {
  ExpectedRun expected;
  if (!input.empty() && input[0] != '"') {
    expected.refused = true;
    return expected;
  }
  while (!input.empty()) {
    std::size_t lf = input.find('\n');
    std::string_view line = input.substr(0, lf);
    input.remove_prefix(lf == std::string_view::npos ? input.size() : lf + 1);
    if (lf == std::string_view::npos &&
        line.find('"') == std::string_view::npos) {
      break;
    }
    std::string title;
    int field_no = 0;
    bool in_quotes = false;
    for (char c : line) {
      if (c == '"') {
        if (!in_quotes) ++field_no;
        in_quotes = !in_quotes;
      } else if (c != '\r' && (c != ',' || in_quotes) && field_no == 1 &&
                 title.size() < FieldText::kCapacity) {
        title.push_back(c);
      }
    }
    expected.titles.push_back(title);
  }
  return expected;
}

// --- The output file. ---

struct Block {
  std::size_t title_line;  // index of the title line in the output
  std::string_view title;
  std::vector<std::string_view> ingredients;  // the ingredient lines
};

class LineCursor {
 public:
  explicit LineCursor(const std::vector<std::string_view>& lines)
      : lines_(lines) {}

  bool AtEnd() const { return next_ == lines_.size(); }
  std::size_t position() const { return next_; }

  // The next line; `property` names what is missing when there is none.
  std::string_view Take(std::string_view property) {
    Require(!AtEnd(), property);
    return lines_[next_++];
  }

 private:
  const std::vector<std::string_view>& lines_;
  std::size_t next_ = 0;
};

// True for a whole number without leading zeros, from 1 to `max`.
bool IsWholeNumber(std::string_view text, unsigned max) {
  if (text.empty() || text.size() > 6 || text[0] == '0') return false;
  unsigned value = 0;
  for (char c : text) {
    if (!IsDigit(c)) return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value <= max;
}

// True for a proper fraction in lowest terms over 2, 3, 4 or 8, or also 16
// when `sixteenths`.
bool IsKitchenFraction(std::string_view text, bool sixteenths) {
  std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return false;
  std::string_view numerator = text.substr(0, slash);
  std::string_view denominator = text.substr(slash + 1);
  if (!IsWholeNumber(numerator, 15) || !IsWholeNumber(denominator, 16)) {
    return false;
  }
  unsigned n = static_cast<unsigned>(std::stoi(std::string(numerator)));
  unsigned d = static_cast<unsigned>(std::stoi(std::string(denominator)));
  bool known = d == 2 || d == 3 || d == 4 || d == 8 || (sixteenths && d == 16);
  return known && n < d && std::gcd(n, d) == 1;
}

// The quantity column: " +++++ ", or a whole number, a fraction below 1
// (sixteenths allowed) or a whole number to 999 and a fraction, right-aligned
// in seven characters.
bool IsQuantityColumn(std::string_view column) {
  if (column.size() != kQuantityWidth) return false;
  if (column == kOutOfRange) return true;
  std::size_t start = column.find_first_not_of(' ');
  if (start == std::string_view::npos) return false;
  std::string_view text = column.substr(start);
  std::size_t blank = text.find(' ');
  if (blank != std::string_view::npos) {
    return IsWholeNumber(text.substr(0, blank), kMaxMixedWhole) &&
           IsKitchenFraction(text.substr(blank + 1), false);
  }
  if (text.find('/') != std::string_view::npos) {
    return IsKitchenFraction(text, true);
  }
  return IsWholeNumber(text, kMaxWholeQuantity);
}

bool IsUnitCode(std::string_view code) {
  return std::find(kUnitCodes.begin(), kUnitCodes.end(), code) !=
         kUnitCodes.end();
}

void CheckIngredientLine(std::string_view line) {
  Require(line.size() > kQuantityWidth + 3 && line.size() <= kMaxIngredientLine,
          "an ingredient line has 11 to 39 characters", line);
  Require(IsQuantityColumn(line.substr(0, kQuantityWidth)),
          "the quantity column is a kitchen fraction in 7 characters", line);
  Require(line[kQuantityWidth] == ' ' && line[kQuantityWidth + 3] == ' ',
          "a blank on either side of the unit code", line);
  Require(IsUnitCode(line.substr(kQuantityWidth + 1, 2)),
          "the unit is one of the 28 codes", line);
}

void CheckCategories(std::string_view line) {
  Require(StartsWith(line, kCategoriesLabel), "the categories line", line);
  std::string_view slots = line.substr(kCategoriesLabel.size());
  Require(std::count(slots.begin(), slots.end(), ' ') == 2,
          "three category slots, one-word each, between two blanks", line);
  while (true) {
    std::size_t blank = slots.find(' ');
    std::string_view slot = slots.substr(0, blank);
    Require(slot.size() <= CategoryName::kCapacity,
            "a category has at most 11 characters", line);
    Require(IsCapitalised(slot), "a category is capitalised", line);
    if (blank == std::string_view::npos) break;
    slots.remove_prefix(blank + 1);
  }
}

void CheckServings(std::string_view line) {
  Require(StartsWith(line, kServingsLabel) &&
              IsWholeNumber(line.substr(kServingsLabel.size()), kMaxServings),
          "servings from 1 to 9999 without leading zeros", line);
}

void CheckDirections(const std::vector<std::string_view>& directions) {
  Require(directions.size() <= kMaxDirectionLines,
          "no more direction lines than direction fields");
  for (std::size_t i = 0; i < directions.size(); ++i) {
    std::string_view line = directions[i];
    std::size_t max = i + 1 == directions.size() ? DirectionLine::kCapacity
                                                 : kMaxInnerDirection;
    Require(StartsWith(line, kDirectionIndent) &&
                line.size() <= kDirectionIndent.size() + max,
            "a direction line is indented and within 77 (inner 76) "
            "characters",
            line);
  }
}

Block ParseBlock(LineCursor& cursor) {
  Block block;
  Require(cursor.Take("a block") == kBlockHeader,
          "a block opens with the "
          "header");
  Require(cursor.Take("a blank line after the header").empty(),
          "a blank line after the header");
  block.title_line = cursor.position();
  std::string_view title_line = cursor.Take("the title line");
  Require(StartsWith(title_line, kTitleLabel), "the title line", title_line);
  block.title = title_line.substr(kTitleLabel.size());
  Require(block.title.size() <= FieldText::kCapacity,
          "a title has at most 50 characters", title_line);
  CheckCategories(cursor.Take("the categories line"));
  CheckServings(cursor.Take("the servings line"));
  Require(cursor.Take("a blank line after the servings").empty(),
          "a blank line after the servings");
  for (;;) {
    std::string_view line = cursor.Take("a blank line after the ingredients");
    if (line.empty()) break;
    block.ingredients.push_back(line);
  }
  Require(!block.ingredients.empty(), "at least one ingredient line");
  if (block.ingredients[0] == kNoIngredientsLine) {
    Require(block.ingredients.size() == 1, "(No Ingredients) stands alone");
  } else {
    Require(block.ingredients.size() <= kMaxIngredientLines,
            "no more ingredient lines than ingredient fields");
    for (std::string_view line : block.ingredients) CheckIngredientLine(line);
  }
  std::vector<std::string_view> directions;
  for (;;) {
    std::string_view line = cursor.Take("a block closes with -----");
    if (line == kBlockEnd) break;
    directions.push_back(line);
  }
  CheckDirections(directions);
  return block;
}

std::vector<Block> ParseOutput(const std::vector<std::string_view>& lines) {
  std::vector<Block> blocks;
  LineCursor cursor(lines);
  while (!cursor.AtEnd()) blocks.push_back(ParseBlock(cursor));
  return blocks;
}

// --- The progress stream. ---

// Checks the progress lines against the blocks: per block "N-" and its
// title, then for some of its ingredients, in their order, the warning and
// the ingredient line as written, and nothing after the last block's lines.
// Returns the indexes of the "N-" lines.
std::vector<std::size_t> CheckProgress(
    const std::vector<std::string_view>& lines,
    const std::vector<Block>& blocks) {
  std::vector<std::size_t> record_lines;
  std::size_t next = 0;
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    Require(next < lines.size(), "a progress line for every block");
    std::string expected = std::to_string(b + 1) + "-";
    expected += blocks[b].title;
    Require(lines[next] == expected,
            "the progress line is the count, - and the block's title",
            lines[next]);
    record_lines.push_back(next++);
    std::size_t ingredient = 0;
    while (next < lines.size() && StartsWith(lines[next], kWarningStart)) {
      std::string_view warning = lines[next++];
      std::size_t code_size =
          warning.size() - kWarningStart.size() - kWarningEnd.size();
      Require(
          warning.size() >= kWarningStart.size() + kWarningEnd.size() &&
              code_size <= 2 &&
              warning.substr(kWarningStart.size() + code_size) == kWarningEnd,
          "the invalid unit warning shows a code of 0 to 2 characters",
          warning);
      Require(next < lines.size(), "a warning is followed by its ingredient");
      std::string_view line = lines[next++];
      const std::vector<std::string_view>& written = blocks[b].ingredients;
      while (ingredient < written.size() && written[ingredient] != line) {
        ++ingredient;
      }
      Require(ingredient < written.size() &&
                  line.substr(kQuantityWidth, 4) == " ea ",
              "a warning repeats an \"ea\" ingredient line of its block, in "
              "order",
              line);
      ++ingredient;
    }
  }
  // "End of File!" is the driver's, written once the output is safe.
  Require(next == lines.size(), "nothing follows the last record's lines",
          next < lines.size() ? lines[next] : "");
  return record_lines;
}

// --- The runs. ---

// Accepts `limit` bytes in all, then fails, as a file on a full disk does:
// a write that does not fit is taken in part.
class LimitedSink : public ByteSink {
 public:
  explicit LimitedSink(std::size_t limit) : limit_(limit) {}

  bool Write(std::string_view bytes) override {
    std::size_t room = limit_ - bytes_.size();
    bytes_.append(bytes.substr(0, room));
    return bytes.size() <= room;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::size_t limit_;
  std::string bytes_;
};

struct Run {
  ConversionStatus status;
  bool output_flushed;
  bool progress_flushed;
  std::string output;
  std::string progress;
};

Run Convert(std::string_view input, bool lower_case_titles, std::size_t chunk,
            std::size_t output_limit, std::size_t progress_limit) {
  MemorySource source(input, chunk);
  LimitedSink output_sink(output_limit);
  LimitedSink progress_sink(progress_limit);
  BufferedWriter output(output_sink);
  BufferedWriter progress(progress_sink);
  Run run;
  run.status = ConvertCollection(source, output, progress, lower_case_titles);
  // The program flushes progress first, then the output.
  run.progress_flushed = progress.Flush();
  run.output_flushed = output.Flush();
  run.output = output_sink.bytes();
  run.progress = progress_sink.bytes();
  return run;
}

// Checks one run with sinks that never fail; returns its output blocks and
// the indexes of the progress lines that carry titles.
struct Checked {
  std::vector<std::string_view> output_lines;
  std::vector<std::string_view> progress_lines;
  std::vector<Block> blocks;
  std::vector<std::size_t> record_lines;
};

Checked CheckRun(const Run& run, const ExpectedRun& expected,
                 bool lower_case_titles) {
  Require(run.output_flushed && run.progress_flushed, "sinks never fail here");
  Checked checked;
  checked.output_lines = SplitLines(run.output);
  checked.progress_lines = SplitLines(run.progress);
  if (expected.refused) {
    Require(run.status == ConversionStatus::kNotMkcFile,
            "an input not opening with a quote is refused");
    Require(run.output.empty(), "a refused input gives an empty output");
    Require(checked.progress_lines.size() == kNotMkcFileLines.size() &&
                std::equal(kNotMkcFileLines.begin(), kNotMkcFileLines.end(),
                           checked.progress_lines.begin()),
            "a refused input shows the two error lines alone", run.progress);
    return checked;
  }
  Require(run.status == ConversionStatus::kConverted,
          "an input opening with a quote is converted");
  checked.blocks = ParseOutput(checked.output_lines);
  Require(checked.blocks.size() == expected.titles.size(),
          "one block per input line");
  for (std::size_t b = 0; b < checked.blocks.size(); ++b) {
    std::string title = expected.titles[b];
    if (lower_case_titles) title = Capitalised(title);
    Require(checked.blocks[b].title == title,
            "the title is field 1 of its line", checked.blocks[b].title);
  }
  checked.record_lines = CheckProgress(checked.progress_lines, checked.blocks);
  return checked;
}

// Lines of `with_t` must equal those of `plain` but at `titles`, where they
// hold the capitalised text after `label_size` characters.
void CheckOnlyTitlesDiffer(const std::vector<std::string_view>& plain,
                           const std::vector<std::string_view>& with_t,
                           const std::vector<std::size_t>& titles,
                           std::size_t label_size) {
  Require(plain.size() == with_t.size(), "/t changes no line count");
  std::size_t next_title = 0;
  for (std::size_t i = 0; i < plain.size(); ++i) {
    if (next_title < titles.size() && titles[next_title] == i) {
      ++next_title;
      std::string expected(plain[i].substr(0, label_size));
      expected += Capitalised(plain[i].substr(label_size));
      Require(with_t[i] == expected, "/t capitalises the title", with_t[i]);
    } else {
      Require(with_t[i] == plain[i], "/t changes nothing but titles",
              with_t[i]);
    }
  }
}

// The record lines "N-title": the label is the count and "-".
void CheckOnlyProgressTitlesDiffer(const Checked& plain,
                                   const Checked& with_t) {
  Require(plain.progress_lines.size() == with_t.progress_lines.size(),
          "/t changes no progress line count");
  std::size_t record = 0;
  for (std::size_t i = 0; i < plain.progress_lines.size(); ++i) {
    std::string_view line = plain.progress_lines[i];
    if (record < plain.record_lines.size() && plain.record_lines[record] == i) {
      ++record;
      std::size_t label = std::to_string(record).size() + 1;
      std::string expected(line.substr(0, label));
      expected += Capitalised(line.substr(label));
      Require(with_t.progress_lines[i] == expected,
              "/t capitalises the progress title", with_t.progress_lines[i]);
    } else {
      Require(with_t.progress_lines[i] == line,
              "/t changes no other progress line", line);
    }
  }
}

std::uint64_t Hash(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037u;
  for (char c : bytes) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
  }
  return hash;
}

// Run 3: one or both sinks stop taking bytes somewhere before the end of
// what run 1 wrote to them.
void CheckFailingSinks(std::string_view input, const Run& plain) {
  std::uint64_t hash = Hash(input);
  bool fail_output = hash % 3 != 1 && !plain.output.empty();
  bool fail_progress = hash % 3 != 0 && !plain.progress.empty();
  std::size_t output_limit =
      fail_output ? (hash >> 8) % plain.output.size() : plain.output.size();
  std::size_t progress_limit = fail_progress
                                   ? (hash >> 32) % plain.progress.size()
                                   : plain.progress.size();
  if (!fail_output && !fail_progress) return;
  Run run = Convert(input, false, kMaxInput, output_limit, progress_limit);
  Require(StartsWith(plain.output, run.output),
          "a failing output keeps what it took, unchanged");
  Require(StartsWith(plain.progress, run.progress),
          "a failing progress stream keeps what it took, unchanged");
  bool success = (run.status == ConversionStatus::kConverted ||
                  run.status == ConversionStatus::kNotMkcFile) &&
                 run.progress_flushed && run.output_flushed;
  Require(!success, "a failed write never ends as a success");
}

void CheckConversion(std::string_view input) {
  ExpectedRun expected = ReadExpected(input);
  Run plain = Convert(input, false, kMaxInput, SIZE_MAX, SIZE_MAX);
  Checked checked_plain = CheckRun(plain, expected, false);

  std::size_t chunk = 1 + Hash(input) % 97;
  Run with_t = Convert(input, true, chunk, SIZE_MAX, SIZE_MAX);
  Checked checked_t = CheckRun(with_t, expected, true);
  std::vector<std::size_t> title_lines;
  for (const Block& block : checked_plain.blocks) {
    title_lines.push_back(block.title_line);
  }
  CheckOnlyTitlesDiffer(checked_plain.output_lines, checked_t.output_lines,
                        title_lines, kTitleLabel.size());
  CheckOnlyProgressTitlesDiffer(checked_plain, checked_t);

  CheckFailingSinks(input, plain);
}

}  // namespace
}  // namespace rcpcnv

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size > rcpcnv::kMaxInput) return -1;
  rcpcnv::CheckConversion(
      std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
