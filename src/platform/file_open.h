// Opening the input of a run (the output: platform/output_file.h).

#ifndef RCPCNV_PLATFORM_FILE_OPEN_H_
#define RCPCNV_PLATFORM_FILE_OPEN_H_

namespace rcpcnv {

// Opens `name` read-only. Returns the descriptor, or -1 with *error set to
// the system's error number when the file cannot be opened, or to EISDIR
// when it is a directory.
int OpenInput(const char* name, int* error);

}  // namespace rcpcnv

#endif  // RCPCNV_PLATFORM_FILE_OPEN_H_
