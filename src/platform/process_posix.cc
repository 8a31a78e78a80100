#include "platform/process.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>

#include "platform/process_posix.h"

namespace rcpcnv {
namespace {
// The temporary file that a signal must remove, or null. A signal handler
// can reach nothing but a global; this is the program's only one. A plain
// volatile pointer, not an atomic one (which is not lock-free on every
// processor, armel's among them): every change of it is made with the
// cleanup signals blocked (SignalsHeld), in the program's one thread,
// so the handler never runs in the middle of one and always reads null or a
// temporary whose name is complete.
const PendingTemporary* volatile pending_temporary = nullptr;

// The stack that the cleanup handler runs on, so that it runs after a stack
// overflow too (a SIGSEGV with no room left on the run's own stack). The
// handler makes two calls; the room is for the frame that the system puts
// on it, the registers of the widest vector unit among them. Only the
// system writes to it.
constexpr std::size_t kSignalStackSize = 64 * 1024;
alignas(16) std::array<char, kSignalStackSize> signal_stack;

// The signals whose default action ends the process, less SIGKILL and
// SIGSTOP, which no program can catch, and SIGPIPE and SIGXFSZ, which the
// run ignores. The real-time ones start at SIGRTMIN, above those that the C
// library keeps for its threads (32 and 33 with glibc), for which it lets
// no program set a handler. Those whose default is to do nothing or to stop
// the run (SIGWINCH, SIGTSTP, SIGCONT...) are not here: a handler would end
// a run that they leave alone.
sigset_t CleanupSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (int signal_number :
       {SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE,
        SIGUSR1, SIGSEGV, SIGUSR2, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM,
        SIGPROF, SIGIO, SIGPWR, SIGSYS}) {
    sigaddset(&signals, signal_number);
  }
#ifdef SIGSTKFLT
  sigaddset(&signals, SIGSTKFLT);
#endif
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX;
       ++signal_number) {
    sigaddset(&signals, signal_number);
  }
  return signals;
}

void RemovePendingTemporary(int signal_number) {
  const PendingTemporary* temporary = pending_temporary;
  if (temporary != nullptr) {
    ::unlinkat(temporary->folder_fd, temporary->name.data(), 0);
  }
  // SA_RESETHAND has put back the default action, and the signal stays
  // blocked while this handler runs: raised again, it ends the process as
  // soon as the handler returns, as the signal always does.
  ::raise(signal_number);
}

constexpr std::string_view kNullDevice = "/dev/null";

// Returns false, with *error set, when /dev/null cannot be opened.
bool HoldClosedStandardDescriptors(int* error) {
  // open() hands out the lowest free number, so filling them in order
  // gives each closed one its own /dev/null.
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int held = ::open(kNullDevice.data(), O_RDONLY);
    if (held == fd) continue;
    *error = held < 0 ? errno : EBADF;
    if (held >= 0) ::close(held);
    return false;
  }
  return true;
}

}  // namespace

SignalsHeld::SignalsHeld() : held_(CleanupSignals()) {
  ::sigprocmask(SIG_BLOCK, &held_, &previous_);
}

SignalsHeld::~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }

void SignalsHeld::LetPendingGo() {
  const struct timespec now = {0, 0};
  while (::sigtimedwait(&held_, nullptr, &now) > 0) {
  }
}

void SetPendingTemporary(const PendingTemporary* temporary) {
  pending_temporary = temporary;
}

namespace {

// Makes the signals that end the run remove the temporary file first.
void RemoveTemporaryOnSignals() {
  stack_t stack = {};
  stack.ss_sp = signal_stack.data();
  stack.ss_size = signal_stack.size();
  bool own_stack = ::sigaltstack(&stack, nullptr) == 0;
  struct sigaction action = {};
  action.sa_handler = RemovePendingTemporary;
  action.sa_mask = CleanupSignals();
  action.sa_flags = static_cast<int>(SA_RESETHAND | SA_RESTART |
                                     (own_stack ? SA_ONSTACK : 0));
  // Each handler is set and the one before it read in one call; held
  // meanwhile, a signal that was ignored and arrives before the old action
  // is put back is dropped, as an ignored signal is.
  SignalsHeld held;
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (sigismember(&action.sa_mask, signal_number) != 1) continue;
    struct sigaction previous = {};
    if (::sigaction(signal_number, &action, &previous) == 0 &&
        previous.sa_handler == SIG_IGN) {
      // As for a run started in the background with nohup.
      ::sigaction(signal_number, &previous, nullptr);
    }
  }
}

}  // namespace

// The names are bytes to the system; passed on unchanged, each one opens the
// file it names whatever its encoding.
bool PrepareProcess(int*, const char* const**, std::string_view* failed_file,
                    int* error) {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  if (!HoldClosedStandardDescriptors(error)) {
    *failed_file = kNullDevice;
    return false;
  }
  RemoveTemporaryOnSignals();
  return true;
}

}  // namespace rcpcnv
