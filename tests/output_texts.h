// The lines the program writes about an existing output that it keeps, and
// the import file the tests keep as an output, for the whole-program tests.

#ifndef RCPCNV_TESTS_OUTPUT_TEXTS_H_
#define RCPCNV_TESTS_OUTPUT_TEXTS_H_

#include <string>

#include "run_program.h"

namespace rcpcnv::testing {

inline const std::string& kOldOutput = kOldImportFile;

// The reason lines of an existing output that is kept: one that looks like
// an MKC export, anything else that is neither empty nor an import file,
// and one whose first bytes cannot be read, for `why`.
inline std::string ExportReason(const std::string& name) {
  return "rcpcnv: " + name +
         " looks like an MKC export, so it is not replaced; name another "
         "output file, or move " +
         name + " away first\r\n";
}

inline std::string OtherFileReason(const std::string& name) {
  return "rcpcnv: " + name +
         " is not empty and is no import file made by rcpcnv, so it is not "
         "replaced; name another output file, or move " +
         name + " away first\r\n";
}

// The line of a standard stream into a file whose first bytes cannot be
// read to tell whether it is an export.
inline constexpr char kUncheckedStream[] =
    "rcpcnv: standard output is a file whose beginning cannot be read, so it "
    "could be an MKC export; send it to another file\r\n";

// An export saved again as UTF-16, with its byte-order mark.
inline const std::string kUtf16Export =
    std::string("\xFF\xFE\"\0S\0o\0u\0p\0\"\0", 14);

inline std::string UnreadableReason(
    const std::string& name, const std::string& why = "Permission denied") {
  return "rcpcnv: " + name + " cannot be read to see what it holds (" + why +
         "), so it is not replaced; name another output file, or move " + name +
         " away first\r\n";
}

}  // namespace rcpcnv::testing

#endif  // RCPCNV_TESTS_OUTPUT_TEXTS_H_
