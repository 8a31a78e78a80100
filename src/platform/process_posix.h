// What the process's signal handling shares with the output file on POSIX
// systems: the temporary file that a signal ending the run removes first,
// and a scope in which those signals wait. For the platform layer's files.

#ifndef RCPCNV_PLATFORM_PROCESS_POSIX_H_
#define RCPCNV_PLATFORM_PROCESS_POSIX_H_

#include <limits.h>
#include <signal.h>

#include <array>

namespace rcpcnv {

// A temporary file: its folder, held open, and its name there.
struct PendingTemporary {
  int folder_fd = -1;
  std::array<char, NAME_MAX + 1> name{};
};

// Names the file that a signal ending the run removes (null: none). Call
// with the signals held.
void SetPendingTemporary(const PendingTemporary* temporary);

// Holds back the signals that end the run for a scope, so that the handler
// never sees a temporary file half made or already renamed.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

  // Takes the held signals that have arrived, so that they end nothing.
  void LetPendingGo();

 private:
  sigset_t held_;
  sigset_t previous_;
};

}  // namespace rcpcnv

#endif  // RCPCNV_PLATFORM_PROCESS_POSIX_H_
