// Opening the input of a run (the output: driver/output_file.h), and telling
// whether two descriptions are of one file.

#ifndef RCPCNV_DRIVER_FILE_OPEN_H_
#define RCPCNV_DRIVER_FILE_OPEN_H_

#include <sys/stat.h>

namespace rcpcnv {

// True when `a` and `b` describe the same file (device and inode), under
// whatever names or links they were found.
inline bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens `name` read-only. Returns the descriptor, or -1 when the file cannot
// be opened or is a directory.
int OpenInput(const char* name);

}  // namespace rcpcnv

#endif  // RCPCNV_DRIVER_FILE_OPEN_H_
