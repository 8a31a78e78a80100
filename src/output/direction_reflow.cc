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

// Entry `i` takes `joined` and the entries after `i + 1` move one place up;
// the last entry, given up, is emptied as every entry not in use is.
void MergeInto(RecipeStore& store, std::size_t i, std::size_t& count,
               const ReflowText& joined) {
  store.directions[i].Assign(joined.view());
  for (std::size_t j = i + 1; j + 1 < count; ++j) {
    store.directions[j] = store.directions[j + 1];
  }
  store.directions[--count].Clear();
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
  store.directions[i].Assign(head);
  store.directions[i + 1].Assign(rest);
}

}  // namespace

void ReflowDirections(RecipeStore& store) {
  std::size_t count = static_cast<std::size_t>(store.direction_count);
  std::size_t i = 0;
  ReflowText joined;
  while (i + 1 < count) {
    JoinEntries(store.directions[i], store.directions[i + 1], joined);
    if (joined.size() < kJoinedLineLimit) {
      MergeInto(store, i, count, joined);
    } else {
      BreakInto(store, i, joined);
      ++i;
    }
  }
  store.direction_count = static_cast<int>(count);
}

}  // namespace rcpcnv
