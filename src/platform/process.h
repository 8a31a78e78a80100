// Setting up the process for a run, before anything else: its arguments, its
// standard streams, and the signals or console events that would end it.

#ifndef RCPCNV_PLATFORM_PROCESS_H_
#define RCPCNV_PLATFORM_PROCESS_H_

#include <string_view>

namespace rcpcnv {

// Prepares the process for a run; call once, first thing.
//
// Gives *argc and *argv, as main() received them, the arguments in UTF-8.
// POSIX systems pass them on as they are, bytes unchanged. On Windows they
// are read again from the wide command line, so that a name in any language
// arrives whole rather than in the code page's approximation; they stay
// valid until the program ends.
//
// Ignores SIGPIPE and SIGXFSZ: a reader that goes away (a pipe or FIFO
// closed early) or a file-size limit (ulimit -f) would otherwise kill the
// run without a word; ignored, the write fails with EPIPE or EFBIG and is
// reported like any other failed write. (On Windows no signal ends a run on
// a failed write: a pipe without a reader fails the write with
// ERROR_NO_DATA.)
//
// Gives every closed descriptor among 0, 1 and 2 to /dev/null, opened
// read-only so that every write to it still fails and is reported: left
// closed, the number would be handed out again by open(), and the converter
// would write its progress into one of its own files. (Windows hands out no
// standard handle again: a missing one stays missing, and writes to it
// fail.)
//
// Then makes every signal whose default action ends the process (SIGINT,
// SIGTERM, SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU, SIGSEGV...) remove the
// temporary file of the open output, if there is one, before it ends the
// run as it always does, a core dump included. A signal that was ignored
// when the program started stays ignored, and so do SIGPIPE and SIGXFSZ.
// The handler runs on a stack of its own, so that a stack overflow removes
// the file too. Signals 32 and 33 end the run without it: the C library
// (glibc) keeps them for itself and lets no program handle them. On Windows
// the same goes for Ctrl-C, Ctrl-Break and the closing of the console
// window, logoff and shutdown.
//
// Returns false, with *failed_file set to the name of a file it could not
// open and *error to the error number (errno's), when it cannot hold a
// closed descriptor; nothing after that step is done then.
[[nodiscard]] bool PrepareProcess(int* argc, const char* const** argv,
                                  std::string_view* failed_file, int* error);

}  // namespace rcpcnv

#endif  // RCPCNV_PLATFORM_PROCESS_H_
