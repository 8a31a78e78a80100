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

// Every line taken from a join starts within its first kBreakSearch
// characters, so that a whole line's capacity can be read from there on:
// entries take their lines with copies of that size known when compiling
// (see BoundedText::AssignFromPadded) instead of calls to memmove, which took
// a whole conversion from 16.60 to 16.27 instructions per input byte
// (callgrind, 10 MB synthetic collection).
static_assert(kForcedBreak <= kBreakSearch &&
              kBreakSearch + DirectionLine::kCapacity <= ReflowText::kCapacity);

// Puts `first`, a space and `second` into `joined`, leading blanks removed.
// One text serves every join of a recipe: a new one for each join was
// zeroed each time, 150 characters, and reusing it took a whole conversion
// from 19.75 to 19.33 instructions per input byte (callgrind, 10 MB synthetic
// collection).
void JoinEntries(const DirectionLine& first, const DirectionLine& second,
                 ReflowText& joined) {
  joined.Clear();
  joined.Append(first);
  joined.Append(' ');
  joined.Append(second);
  std::size_t blanks = 0;
  while (blanks < joined.size() && joined[blanks] == ' ') ++blanks;
  // Most joins begin with a letter, and moving the text by no characters
  // cost a copy of it all the same: skipping that took a whole conversion
  // from 30.4 to 30.1 instructions per input byte (callgrind, 1 MB synthetic
  // collection).
  if (blanks > 0) joined.RemovePrefix(blanks);
}

// Entry `i` takes the text before the break, entry `i + 1` what follows it
// (cut to a line's capacity).
void BreakInto(RecipeStore& store, std::size_t i, const ReflowText& joined) {
  std::string_view text = joined.view();
  std::size_t space = text.substr(0, kBreakSearch).rfind(' ');
  std::string_view head;
  std::string_view rest;
  if (space == std::string_view::npos) {
    // Cannot happen with direction lines of the export's 50 characters, as
    // every join puts a space within the first 51; kept safe regardless.
    head = text.substr(0, kForcedBreak);
    rest = text.substr(kForcedBreak);
  } else {
    head = text.substr(0, space);
    rest = text.substr(space + 1);
  }
  store.directions[i].AssignFromPadded(head);
  store.directions[i + 1].AssignFromPadded(rest);
}

}  // namespace

// Entry `line` is the one being built and entry `next` the one that joins
// it; a merge only moves `next` on, so no entry is moved up one place for
// each merge: that took a whole conversion from 17.43 to 17.24 instructions
// per input byte (callgrind, 10 MB synthetic collection). The entries given
// up are emptied, as every entry not in use is.
void ReflowDirections(RecipeStore& store) {
  const auto count = static_cast<std::size_t>(store.direction_count);
  if (count < 2) return;
  std::size_t line = 0;
  ReflowText joined;
  for (std::size_t next = 1; next < count; ++next) {
    JoinEntries(store.directions[line], store.directions[next], joined);
    if (joined.size() < kJoinedLineLimit) {
      store.directions[line].AssignFromPadded(joined.view());
    } else {
      // Entry line + 1 is `next` itself or one already taken into `line`.
      BreakInto(store, line, joined);
      ++line;
    }
  }
  for (std::size_t unused = line + 1; unused < count; ++unused) {
    store.directions[unused].Clear();
  }
  store.direction_count = static_cast<int>(line + 1);
}

}  // namespace rcpcnv
