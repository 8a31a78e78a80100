// The standard streams of a run: their files, told apart from terminals,
// and a terminal's screen cleared.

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
// UTF-8 by LocaleIsUtf8; on Windows always, as the console is given Unicode
// text made from UTF-8.
bool TerminalReadsUtf8();

// True when the locale name `locale` names the character set UTF-8, read as
// the C library reads it: the part after the dot and before any '@' (or
// the whole name, as a Mac's LC_CTYPE=UTF-8 gives it), in any case, with
// or without its dash.
bool LocaleIsUtf8(std::string_view locale);

// Clears the screen of the terminal `terminal` and puts the cursor top left,
// so that what `console`, its writer, writes next stands on a clear screen:
// by the bytes that do it, appended to `console` (Linux), or by the
// console's own calls, at once (Windows).
void ClearScreen(NativeFile terminal, BufferedWriter& console);

}  // namespace rcpcnv

#endif  // RCPCNV_PLATFORM_STANDARD_STREAMS_H_
