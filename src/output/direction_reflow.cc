#include "output/direction_reflow.h"

#include <cstddef>
#include <string_view>

namespace rcpcnv {
namespace {

// A join shorter than this stays one line; a longer one is broken at the last
// space among its first kBreakSearch characters.
constexpr std::size_t kJoinedLineLimit = 75;
constexpr std::size_t kBreakSearch = 75;
// Without such a space the line is cut after this many characters, so that
// it stays within the 74 of every line but the last.
constexpr std::size_t kForcedBreak = 74;

constexpr char kDirectionIndent[] = "  ";

// Every line taken from a join starts within its first kBreakSearch
// characters, so that a whole line's capacity can be read from there on:
// lines and what a break leaves are copied with copies of that size known
// when compiling instead of calls to memmove.
static_assert(kForcedBreak <= kBreakSearch &&
              kBreakSearch + DirectionLine::kCapacity <= ReflowText::kCapacity);

// What a break leaves of the join, `rest`, cut to a line's capacity, becomes
// the text the next entry joins. It is first copied out whole, as it may
// start within the line's capacity from the text's start.
void KeepRest(ReflowText& running, std::string_view rest) {
  constexpr std::size_t kKept = DirectionLine::kCapacity;
  char kept[kKept];
  CopyInPieces<kKept>(kept, rest.data());
  running.AssignFromPadded<kKept>(std::string_view(kept, rest.size()));
}

// Appends one line of the directions. Every line starts within the first
// kBreakSearch characters of the join or is a whole entry, so that a line's
// capacity can be read from its start.
void PutLine(std::string_view line, BufferedWriter& output) {
  output.AppendLineOf(kDirectionIndent,
                      PaddedText<DirectionLine::kCapacity>{line});
}

}  // namespace

// `running` holds the joins since the last line written, or what the last
// break left; it is written as the last line. Each line is written as it is
// made. The work text lives as long as the writer, so that none is made and
// zeroed for each recipe.
void ReflowDirections(const RecipeStore& store, ReflowText& running,
                      BufferedWriter& output) {
  const auto count = static_cast<std::size_t>(store.direction_count);
  if (count == 0) return;
  running.Assign(store.directions[0]);
  for (std::size_t next = 1; next < count; ++next) {
    running.Append(' ');
    running.Append(store.directions[next]);
    std::size_t blanks = 0;
    while (blanks < running.size() && running[blanks] == ' ') ++blanks;
    // Most joins begin with a letter, and moving the text by no characters
    // would cost a copy of it all the same.
    if (blanks > 0) running.RemovePrefix(blanks);
    if (running.size() < kJoinedLineLimit) continue;

    const std::string_view text = running.view();
    const std::size_t space = text.substr(0, kBreakSearch).rfind(' ');
    // No space cannot happen with direction lines of the export's 50
    // characters, as every join puts a space within the first 51; kept safe
    // regardless.
    const std::size_t head =
        space == std::string_view::npos ? kForcedBreak : space;
    const std::size_t rest =
        space == std::string_view::npos ? kForcedBreak : space + 1;
    PutLine(text.substr(0, head), output);
    KeepRest(running, text.substr(rest));
  }
  PutLine(running.view(), output);
}

}  // namespace rcpcnv
