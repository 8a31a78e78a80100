// The standard streams of a run: kept off the run's files, told apart from
// terminals, and a terminal's screen cleared.

#ifndef RCPCNV_PLATFORM_STANDARD_STREAMS_H_
#define RCPCNV_PLATFORM_STANDARD_STREAMS_H_

#include <string_view>

#include "common/buffered_writer.h"
#include "platform/native_file.h"

namespace rcpcnv {

inline constexpr std::string_view kStandardOutput = "standard output";
inline constexpr std::string_view kStandardError = "standard error";

// The files of standard output and standard error (kNoFile: none).
NativeFile StandardOutputFile();
NativeFile StandardErrorFile();

// True when `file` is a terminal (on Windows, a real console).
bool IsTerminal(NativeFile file);

// True when the terminals of the run read text as UTF-8: on Linux when the
// locale's character set (LC_ALL, LC_CTYPE or LANG, the first one set) is
// UTF-8; on Windows always, as the console is given Unicode text made from
// UTF-8.
bool TerminalReadsUtf8();

// Clears the screen of the terminal `terminal` and puts the cursor top left,
// so that what `console`, its writer, writes next stands on a clear screen:
// by the bytes that do it, appended to `console` (Linux), or by the
// console's own calls, at once (Windows).
void ClearScreen(NativeFile terminal, BufferedWriter& console);

// A standard stream that writes into one of the run's files, or into an MKC
// export.
struct StreamOnFile {
  std::string_view stream;     // kStandardOutput or kStandardError; empty: none
  std::string_view file;       // "input" or "output"; empty for an export
  std::string_view name;       // the file's name as given
  bool on_export = false;      // the file begins like an MKC export
  bool unreadable = false;     // or, not empty, may not be read to tell
  bool error_on_file = false;  // standard error is one of them
};

// Looks for standard output, then standard error, being the regular file
// `input_name` or an existing regular file `output_name` (the same file
// under any name or link: device and inode, or volume and file index), or
// a regular file that begins like an MKC export (the input under a name that
// no identity shows, or another collection). Its progress or its messages
// would grow the input while it is read, land in the output, or be added to
// an export. A file that is not empty and may not be read could be an
// export too.
StreamOnFile FindStreamOnRunFiles(const char* input_name,
                                  const char* output_name);

}  // namespace rcpcnv

#endif  // RCPCNV_PLATFORM_STANDARD_STREAMS_H_
