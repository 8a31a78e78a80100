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
void KeepRest(ReflowText& joined, std::string_view rest) {
  constexpr std::size_t kKept = DirectionLine::kCapacity;
  char kept[kKept];
  CopyInPieces<kKept>(kept, rest.data());
  joined.AssignFromPadded<kKept>(std::string_view(kept, rest.size()));
}

void PutLine(const DirectionLine& line, BufferedWriter& output) {
  output.AppendLineOf(kDirectionIndent, line);
}

// Appends `text`, a view of the join that starts within its first
// kBreakSearch characters, as one line, copied into `line` whole.
void PutLine(std::string_view text, DirectionLine& line,
             BufferedWriter& output) {
  line.AssignFittingFromPadded(text);
  PutLine(line, output);
}

}  // namespace

// `joined` holds the joins since the last line written, or what the last
// break left; it is written as the last line. Each line is written as it is
// made.
void ReflowDirections(const RecipeStore& store, ReflowWork& work,
                      BufferedWriter& output) {
  const auto count = static_cast<std::size_t>(store.direction_count);
  if (count == 0) return;
  if (count == 1) return PutLine(store.directions[0], output);
  ReflowText& joined = work.joined;
  joined.Assign(store.directions[0]);
  for (std::size_t next = 1; next < count; ++next) {
    joined.Append(' ');
    joined.Append(store.directions[next]);
    std::size_t blanks = 0;
    while (blanks < joined.size() && joined[blanks] == ' ') ++blanks;
    // Most joins begin with a letter, and moving the text by no characters
    // would cost a copy of it all the same.
    if (blanks > 0) joined.RemovePrefix(blanks);
    if (joined.size() < kJoinedLineLimit) continue;

    const std::string_view text = joined.view();
    const std::size_t space = text.substr(0, kBreakSearch).rfind(' ');
    // No space cannot happen with direction lines of the export's 50
    // characters, as every join puts a space within the first 51; kept safe
    // regardless.
    const std::size_t head =
        space == std::string_view::npos ? kForcedBreak : space;
    const std::size_t rest =
        space == std::string_view::npos ? kForcedBreak : space + 1;
    PutLine(text.substr(0, head), work.line, output);
    KeepRest(joined, text.substr(rest));
  }
  PutLine(joined.view(), work.line, output);
}

}  // namespace rcpcnv
