/*
 * Runs PutInPlace, and through it RemoveTemporaryFile and the busy-file retries, on scripted error
 * codes instead of real files. Each table row supplies what the replace, move and remove calls
 * return; a fresh ScriptedCalls plays them back while PutInPlace decides what to call next. The
 * row then states both the Placement that must come back and how often the calls were made, since
 * the result alone does not show a needless retry or a removal that was skipped. One table varies
 * the errors of the calls, the other what the output's name leads to.
 */
#include "platform/replacement_windows.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstddef>
#include <vector>

namespace rcpcnv {
namespace {

// A stand-in for the calls: each call gives the next result of its own
// list, the last one over and over, and counts how often it was made.
class ScriptedCalls final : public ReplacementCalls {
 public:
  ScriptedCalls(std::vector<DWORD> replace, std::vector<DWORD> move,
                std::vector<DWORD> remove)
      : replace_(replace), move_(move), remove_(remove) {}
  // Always the same answer, and not counted. PutInPlace asks only when it is to replace, so look_
  // has no effect on a row with replaces false.
  NameHolds Look() override { return look_; }
  DWORD Replace() override { return Next(replace_, replaced_); }
  DWORD Move() override { return Next(move_, moved_); }
  DWORD Remove() override { return Next(remove_, removed_); }
  // Counts instead of sleeping; a step that uses up its tries would otherwise pause 30 times 100
  // ms, about three seconds.
  void Wait() override { ++waits_; }

  // By default the checked output is still there, which sends a replacing run on to Replace(). A
  // test that wants another path sets this before it calls PutInPlace.
  NameHolds look_ = NameHolds::kChecked;
  int replaced_ = 0;
  int moved_ = 0;
  int removed_ = 0;
  int waits_ = 0;

 private:
  // `made` is the caller's own counter, taken by reference, so each kind of call moves through its
  // list independently of the others.
  static DWORD Next(const std::vector<DWORD>& results, int& made) {
    // The counter goes up before the list is looked at, so a call that no row planned for is
    // counted too and fails the comparison of counts.
    std::size_t at = static_cast<std::size_t>(made++);
    // Must come before the line below, where size() - 1 would wrap around on an empty list. IsBusy
    // does not take this code for a busy file, so such a call is made once and not repeated.
    if (results.empty()) return ERROR_INVALID_FUNCTION;  // not to be called
    // With {ERROR_SHARING_VIOLATION, 0} the first call gets index 0 and fails, the second gets 0,
    // and so does any later one. A list of one error therefore stands for a file that stays busy
    // for good.
    return results[at < results.size() ? at : results.size() - 1];
  }
  std::vector<DWORD> replace_;
  std::vector<DWORD> move_;
  std::vector<DWORD> remove_;
};

// One run of PutInPlace: what goes in, then what must come out. The rows use designated
// initializers, which must follow the order of declaration, so a field that is moved here has to
// move in every row.
struct PlacementCase {
  const char* what;
  bool replaces;
  // Left empty where the call must not happen. The rows that keep the temporary file give `remove`
  // a 0 all the same: a removal would succeed there, so temporary_left and the count show that
  // none was tried.
  std::vector<DWORD> replace, move, remove;
  DWORD error;
  bool old_output_gone;
  bool temporary_left;
  // waits is the sum over all steps, as each step has its own allowance of retries.
  int replaced, moved, removed, waits;
};

// 31 with kBusyRetries at 30. A step that stays busy is called 31 times with 30 pauses, as no
// pause follows the last try.
constexpr int kAll = kBusyRetries + 1;  // the first try and every retry

TEST(PutInPlaceTest, NeverLosesBothFilesAndWaitsOutBusyOnes) {
  // Two rows traced: held for good, Replace() and Remove() each use 31 tries, giving 2 * 30 = 60
  // waits; let go at the second removal, the waits are 30 + 1. Where a move succeeds after
  // ERROR_UNABLE_TO_MOVE_REPLACEMENT, old_output_gone is false again, because PutInPlace then
  // returns a new Placement.
  const PlacementCase cases[] = {
      {.what = "replaced at once",
       .replaces = true,
       .replace = {0},
       .move = {},
       .remove = {},
       .error = 0,
       .old_output_gone = false,
       .temporary_left = false,
       .replaced = 1,
       .moved = 0,
       .removed = 0,
       .waits = 0},
      {.what = "old output removed, the new one moved in after it",
       .replaces = true,
       .replace = {ERROR_UNABLE_TO_MOVE_REPLACEMENT},
       .move = {0},
       .remove = {},
       .error = 0,
       .old_output_gone = false,
       .temporary_left = false,
       .replaced = 1,
       .moved = 1,
       .removed = 0,
       .waits = 0},
      {.what = "old output removed, the new one not moved in: kept",
       .replaces = true,
       .replace = {ERROR_UNABLE_TO_MOVE_REPLACEMENT},
       .move = {ERROR_ACCESS_DENIED},
       .remove = {0},
       .error = ERROR_ACCESS_DENIED,
       .old_output_gone = true,
       .temporary_left = true,
       .replaced = 1,
       .moved = 1,
       .removed = 0,
       .waits = 0},
      {.what = "old output renamed away, the new one busy for good: kept",
       .replaces = true,
       .replace = {ERROR_UNABLE_TO_MOVE_REPLACEMENT_2},
       .move = {ERROR_SHARING_VIOLATION},
       .remove = {0},
       .error = ERROR_SHARING_VIOLATION,
       .old_output_gone = true,
       .temporary_left = true,
       .replaced = 1,
       .moved = kAll,
       .removed = 0,
       .waits = kBusyRetries},
      {.what = "a scanner holds the new file for a while",
       .replaces = true,
       .replace = {ERROR_SHARING_VIOLATION, ERROR_SHARING_VIOLATION,
                   ERROR_LOCK_VIOLATION, 0},
       .move = {},
       .remove = {},
       .error = 0,
       .old_output_gone = false,
       .temporary_left = false,
       .replaced = 4,
       .moved = 0,
       .removed = 0,
       .waits = 3},
      {.what = "a file deleted by a program that still holds it",
       .replaces = true,
       .replace = {ERROR_DELETE_PENDING, 0},
       .move = {},
       .remove = {},
       .error = 0,
       .old_output_gone = false,
       .temporary_left = false,
       .replaced = 2,
       .moved = 0,
       .removed = 0,
       .waits = 1},
      {.what = "the old output held: both names kept, tried again",
       .replaces = true,
       .replace = {ERROR_UNABLE_TO_REMOVE_REPLACED, 0},
       .move = {},
       .remove = {},
       .error = 0,
       .old_output_gone = false,
       .temporary_left = false,
       .replaced = 2,
       .moved = 0,
       .removed = 0,
       .waits = 1},
      {.what = "held beyond the tries: removed once let go",
       .replaces = true,
       .replace = {ERROR_SHARING_VIOLATION},
       .move = {},
       .remove = {ERROR_SHARING_VIOLATION, 0},
       .error = ERROR_SHARING_VIOLATION,
       .old_output_gone = false,
       .temporary_left = false,
       .replaced = kAll,
       .moved = 0,
       .removed = 2,
       .waits = kBusyRetries + 1},
      {.what = "held beyond the tries, and never let go: left, and said so",
       .replaces = true,
       .replace = {ERROR_SHARING_VIOLATION},
       .move = {},
       .remove = {ERROR_SHARING_VIOLATION},
       .error = ERROR_SHARING_VIOLATION,
       .old_output_gone = false,
       .temporary_left = true,
       .replaced = kAll,
       .moved = 0,
       .removed = kAll,
       .waits = 2 * kBusyRetries},
      {.what = "refused for good: not tried again, removed",
       .replaces = true,
       .replace = {ERROR_ACCESS_DENIED},
       .move = {},
       .remove = {0},
       .error = ERROR_ACCESS_DENIED,
       .old_output_gone = false,
       .temporary_left = false,
       .replaced = 1,
       .moved = 0,
       .removed = 1,
       .waits = 0},
      {.what = "refused, and the removal refused too",
       .replaces = true,
       .replace = {ERROR_ACCESS_DENIED},
       .move = {},
       .remove = {ERROR_ACCESS_DENIED},
       .error = ERROR_ACCESS_DENIED,
       .old_output_gone = false,
       .temporary_left = true,
       .replaced = 1,
       .moved = 0,
       .removed = 1,
       .waits = 0},
      {.what = "old output gone meanwhile: moved in",
       .replaces = true,
       .replace = {ERROR_FILE_NOT_FOUND},
       .move = {0},
       .remove = {},
       .error = 0,
       .old_output_gone = false,
       .temporary_left = false,
       .replaced = 1,
       .moved = 1,
       .removed = 0,
       .waits = 0},
      {.what = "the temporary file gone meanwhile: nothing left",
       .replaces = true,
       .replace = {ERROR_FILE_NOT_FOUND},
       .move = {ERROR_FILE_NOT_FOUND},
       .remove = {ERROR_FILE_NOT_FOUND},
       .error = ERROR_FILE_NOT_FOUND,
       .old_output_gone = false,
       .temporary_left = false,
       .replaced = 1,
       .moved = 1,
       .removed = 1,
       .waits = 0},
      {.what = "a new output moved in after a busy while",
       .replaces = false,
       .replace = {},
       .move = {ERROR_SHARING_VIOLATION, 0},
       .remove = {},
       .error = 0,
       .old_output_gone = false,
       .temporary_left = false,
       .replaced = 0,
       .moved = 2,
       .removed = 0,
       .waits = 1},
      {.what = "a new output that cannot be moved in: removed",
       .replaces = false,
       .replace = {},
       .move = {ERROR_ACCESS_DENIED},
       .remove = {0},
       .error = ERROR_ACCESS_DENIED,
       .old_output_gone = false,
       .temporary_left = false,
       .replaced = 0,
       .moved = 1,
       .removed = 1,
       .waits = 0},
  };
  for (const PlacementCase& c : cases) {
    // Adds the row's description to any failure below; the EXPECT checks do not stop the loop, so
    // the remaining rows still run.
    SCOPED_TRACE(c.what);
    // Made anew for each row, so that the counters and the places in the lists start at zero.
    ScriptedCalls calls(c.replace, c.move, c.remove);
    Placement placement = PutInPlace(c.replaces, calls);
    EXPECT_EQ(placement.error, c.error);
    EXPECT_EQ(placement.old_output_gone, c.old_output_gone);
    EXPECT_EQ(placement.temporary_left, c.temporary_left);
    EXPECT_EQ(calls.replaced_, c.replaced);
    EXPECT_EQ(calls.moved_, c.moved);
    EXPECT_EQ(calls.removed_, c.removed);
    EXPECT_EQ(calls.waits_, c.waits);
  }
}

// Another file at the output's name when the conversion is done, instead
// of the file checked or of none, keeps the name; the conversion is removed.
// A name left free by the old output takes the new one by a move.
TEST(PutInPlaceTest, AnotherFileAtTheNameKeepsIt) {
  struct Case {
    const char* what;
    bool replaces;
    NameHolds look;
    std::vector<DWORD> move;
    DWORD error;
    bool stranger;
    int replaced, moved, removed;
  };
  // The first row is stopped by Look() before any replacement. The second never looks: the move,
  // which replaces nothing, reports the file that took the name. In the third, kNothing leaves the
  // code at ERROR_FILE_NOT_FOUND, which leads straight to the move.
  const Case cases[] = {
      {.what = "another file in place of the one checked",
       .replaces = true,
       .look = NameHolds::kOther,
       .move = {},
       .error = ERROR_FILE_EXISTS,
       .stranger = true,
       .replaced = 0,
       .moved = 0,
       .removed = 1},
      {.what = "a file at a name that was free",
       .replaces = false,
       .look = NameHolds::kOther,
       .move = {ERROR_ALREADY_EXISTS},
       .error = ERROR_ALREADY_EXISTS,
       .stranger = true,
       .replaced = 0,
       .moved = 1,
       .removed = 1},
      {.what = "the file checked gone, the name free",
       .replaces = true,
       .look = NameHolds::kNothing,
       .move = {0},
       .error = 0,
       .stranger = false,
       .replaced = 0,
       .moved = 1,
       .removed = 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // {0} is a list holding one success, not an empty list. A Replace() made by mistake would thus
    // succeed, and show up as a count of 1 where each row expects 0.
    ScriptedCalls calls({0}, c.move, {0});
    calls.look_ = c.look;
    Placement placement = PutInPlace(c.replaces, calls);
    EXPECT_EQ(placement.error, c.error);
    EXPECT_EQ(placement.stranger, c.stranger);
    // Holds for every row: the removal succeeds in the first two, and in the third the move has
    // used up the temporary name.
    EXPECT_FALSE(placement.temporary_left);
    EXPECT_EQ(calls.replaced_, c.replaced);
    EXPECT_EQ(calls.moved_, c.moved);
    EXPECT_EQ(calls.removed_, c.removed);
  }
}

}  // namespace
}  // namespace rcpcnv
