// Opening the two files of a run.

#ifndef RCPCNV_DRIVER_FILE_OPEN_H_
#define RCPCNV_DRIVER_FILE_OPEN_H_

namespace rcpcnv {

// Opens `name` read-only. Returns the descriptor, or -1 when the file cannot
// be opened or is a directory.
int OpenInput(const char* name);

// Creates `name`, or empties it when it exists, for writing. Returns the
// descriptor, or -1 when it cannot be created, is a directory, or is the
// very file open as `input_fd` (under whatever name or link): emptying it
// would destroy the input before it is read.
int OpenOutput(const char* name, int input_fd);

}  // namespace rcpcnv

#endif  // RCPCNV_DRIVER_FILE_OPEN_H_
