// Opening the input of a run (the output: driver/output_file.h).

#ifndef RCPCNV_DRIVER_FILE_OPEN_H_
#define RCPCNV_DRIVER_FILE_OPEN_H_

namespace rcpcnv {

// Opens `name` read-only. Returns the descriptor, or -1 when the file cannot
// be opened or is a directory.
int OpenInput(const char* name);

}  // namespace rcpcnv

#endif  // RCPCNV_DRIVER_FILE_OPEN_H_
