// Opening the input of a run (the output: platform/output_file.h).

#ifndef RCPCNV_PLATFORM_FILE_OPEN_H_
#define RCPCNV_PLATFORM_FILE_OPEN_H_

#include "platform/native_file.h"

namespace rcpcnv {

// Opens `name` (UTF-8 on Windows) read-only. Returns the file, or kNoFile
// with *directory set when it is a directory, or with *error set to the error
// number (errno's) when it cannot be opened.
NativeFile OpenInput(const char* name, bool* directory, int* error);

}  // namespace rcpcnv

#endif  // RCPCNV_PLATFORM_FILE_OPEN_H_
