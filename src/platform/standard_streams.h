// The standard descriptors of a run: kept open, kept off the run's files,
// and told apart from terminals.

#ifndef RCPCNV_PLATFORM_STANDARD_STREAMS_H_
#define RCPCNV_PLATFORM_STANDARD_STREAMS_H_

#include <string_view>

namespace rcpcnv {

inline constexpr std::string_view kStandardOutput = "standard output";
inline constexpr std::string_view kStandardError = "standard error";

// The descriptors of standard output and standard error.
inline constexpr int kStandardOutputFd = 1;
inline constexpr int kStandardErrorFd = 2;

// True when `fd` is a terminal.
bool IsTerminal(int fd);

// The bytes that clear a terminal's screen and put the cursor top left.
std::string_view ClearScreenText();

// Gives every closed descriptor among 0, 1 and 2 to /dev/null, opened
// read-only so that every write to it still fails and is reported: left
// closed, the number would be handed out again by open(), and the converter
// would write its progress into one of its own files. Returns false, with
// *error set, when /dev/null cannot be opened.
[[nodiscard]] bool HoldClosedStandardDescriptors(int* error);

// A standard stream that writes into one of the run's files.
struct StreamOnFile {
  std::string_view stream;     // kStandardOutput or kStandardError; empty: none
  std::string_view file;       // "input" or "output"
  std::string_view name;       // the file's name as given
  bool error_on_file = false;  // standard error is one of them
};

// Looks for standard output, then standard error, being the regular file
// `input_name` or an existing regular file `output_name` (same device and
// inode, under any name or link). Its progress or its messages would grow
// the input while it is read, or land in the output.
StreamOnFile FindStreamOnRunFiles(const char* input_name,
                                  const char* output_name);

}  // namespace rcpcnv

#endif  // RCPCNV_PLATFORM_STANDARD_STREAMS_H_
