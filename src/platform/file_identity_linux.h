// Telling whether two files are one, for the checks that keep the run's
// standard streams and its output off its input, and whether a file begins
// like an MKC export, for the check that keeps the run off every export.

#ifndef RCPCNV_PLATFORM_FILE_IDENTITY_LINUX_H_
#define RCPCNV_PLATFORM_FILE_IDENTITY_LINUX_H_

#include <sys/stat.h>

namespace rcpcnv {

// What a file is, for telling whether two names or descriptors lead to it.
struct FileIdentity {
  struct stat info = {};
  bool on_overlay = false;  // seen through an overlay mount
};

// Fill *identity for the file open as `fd`, or for the file `name` leads to
// (links followed). Both return false when the file cannot be examined.
bool IdentifyOpenFile(int fd, FileIdentity* identity);
bool IdentifyNamedFile(const char* name, FileIdentity* identity);

// True when `a` and `b` are one file under whatever names or links they were
// found: the same device and inode.
bool SameFile(const FileIdentity& a, const FileIdentity& b);

// True when `a` and `b` are one file, or may be one regular file seen
// through an overlay mount and in its layer. The overlay gives its own
// device number but passes on the size, the times and, for a file it has not
// copied up, the inode number of the file in its layer: the same size and
// modification time, with the same inode number or the same change time to
// the nanosecond, is taken as one file. For the standard streams alone,
// which the run writes into before or after it reads its input: the
// first-byte rule cannot keep them off an input that is empty or is not an
// MKC export. An empty log made in the same clock tick as an empty input
// is refused too, which costs nothing but a new name.
bool MayBeOneFile(const FileIdentity& a, const FileIdentity& b);

// True when the regular file open for reading as `fd` begins like an MKC
// text export; false when it is empty or its first byte cannot be read.
bool OpenFileBeginsLikeMkcExport(int fd);

}  // namespace rcpcnv

#endif  // RCPCNV_PLATFORM_FILE_IDENTITY_LINUX_H_
