// Opening the input of a run (the output: platform/output_file.h).

#ifndef RCPCNV_PLATFORM_FILE_OPEN_H_
#define RCPCNV_PLATFORM_FILE_OPEN_H_

#include <string_view>

#include "platform/native_file.h"

namespace rcpcnv {

// Opens `name` (UTF-8 on Windows) read-only. Returns the file, or kNoFile
// with *directory set when it is a directory, or with *error set to the error
// number (errno's) when it cannot be opened.
NativeFile OpenInput(const char* name, bool* directory, int* error);

// The characters that end a folder's name in a path.
#ifdef _WIN32
inline constexpr std::string_view kFolderSeparators = "/\\";
#else
inline constexpr std::string_view kFolderSeparators = "/";
#endif

// What `name` (UTF-8 on Windows), with its last separators or without, is:
// 0 for a folder, ENOTDIR for anything else, or the error number (errno's)
// of a failed look.
int FolderError(const char* name);

}  // namespace rcpcnv

#endif  // RCPCNV_PLATFORM_FILE_OPEN_H_
