// What a run may write over: the one rule of the program, the same on every
// system. An existing regular file at the output's name is replaced only
// when it is empty or is an import file, which begins with the line the
// program writes first; anything else is somebody's data and stays. A
// standard stream may append to any regular file but the run's own files
// and an MKC export, and one that cannot be looked at is taken for an
// export.

#ifndef RCPCNV_DRIVER_REPLACE_RULE_H_
#define RCPCNV_DRIVER_REPLACE_RULE_H_

#include <string_view>

#include "platform/output_file.h"

namespace rcpcnv {

// The line an import file begins with, as far as every version writes it.
inline constexpr std::string_view kImportFileOpening =
    "----- Recipe in Dish-Keeper";

// What the first bytes of a file say it is.
enum class FileBeginning {
  kEmpty,
  kImportFile,  // begins with kImportFileOpening
  kMkcExport,   // a double quote first, after a byte-order mark and blanks,
                // in UTF-8 or in UTF-16 of either byte order
  kOther,
};

// Tells what a file is from `first_bytes`, all of it when it is shorter than
// kBeginningSize, else its first kBeginningSize bytes.
FileBeginning ClassifyBeginning(std::string_view first_bytes);

// The rule OutputFile::Open asks about an existing regular output: true
// for an empty file and an import file.
bool MayReplace(std::string_view first_bytes);

// A standard stream that the run may not write into.
struct StreamOnFile {
  std::string_view stream;     // kStandardOutput or kStandardError; empty: none
  std::string_view file;       // "input" or "output"; empty for the others
  std::string_view name;       // the file's name as given
  bool on_export = false;      // the file looks like an MKC export
  bool unreadable = false;     // its first bytes cannot be read to tell
  bool error_on_file = false;  // standard error is one of them
};

// Looks for standard output, then standard error, writing into the regular
// file `input_name`, the existing regular file `output_name` (the same file
// under any name or link), an MKC export, or a file that cannot be looked at.
// Its progress or its messages would grow the input while it is read, land
// in the output, or be added to a collection.
StreamOnFile FindStreamOnRunFiles(const char* input_name,
                                  const char* output_name);

}  // namespace rcpcnv

#endif  // RCPCNV_DRIVER_REPLACE_RULE_H_
