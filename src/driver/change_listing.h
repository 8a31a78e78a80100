// The command line's list of what a run changed in the recipes. It is
// asked for with the environment variable RCPCNV_CHANGES, so that no
// command line does anything other than it did: set to any text but the
// empty one, the run also writes, on standard error, one line per change
// after the recipe it belongs to, and the counts by kind at the end.

#ifndef RCPCNV_DRIVER_CHANGE_LISTING_H_
#define RCPCNV_DRIVER_CHANGE_LISTING_H_

#include <memory>

#include "driver/recipe_changes.h"

namespace rcpcnv {

// The name of the environment variable that asks for the list.
inline constexpr char kChangesVariable[] = "RCPCNV_CHANGES";

class ChangeListing {
 public:
  // Looks at the environment: the listing is on when kChangesVariable is
  // set and not empty. `utf8` says whether a terminal reads UTF-8.
  explicit ChangeListing(bool utf8);
  ~ChangeListing();
  ChangeListing(const ChangeListing&) = delete;
  ChangeListing& operator=(const ChangeListing&) = delete;

  // Where the conversion reports its changes: nullptr when the listing is
  // off, so that it looks for none.
  ChangeSink* sink();

  // Ends the list, with the counts when the run converted the whole input
  // (`status` is kExitConverted), and writes what is left of it. Returns
  // `status`, or kExitIoFailure when standard error could not take the
  // list.
  int Finish(int status);

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace rcpcnv

#endif  // RCPCNV_DRIVER_CHANGE_LISTING_H_
