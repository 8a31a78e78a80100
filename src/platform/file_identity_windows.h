// Telling whether two files are one on Windows, for the checks that keep the
// run's standard streams and its output off its input, and whether a file
// begins like an MKC export, for the check that keeps the run off every
// export.

#ifndef RCPCNV_PLATFORM_FILE_IDENTITY_WINDOWS_H_
#define RCPCNV_PLATFORM_FILE_IDENTITY_WINDOWS_H_

#include <windows.h>

namespace rcpcnv {

// What a file is: the volume it is on and its identifier there, the same
// under every name (letter case, short 8.3 name, hard link, a link or
// junction followed, \\?\ or a share's path), and its attributes.
struct FileIdentity {
  ULONGLONG volume = 0;
  FILE_ID_128 id = {};
  DWORD attributes = 0;
  bool disk_file = false;  // a file on a disk, not a device or pipe
  bool known = false;      // volume and identifier found
};

// Fill *identity for the open file `handle`, or for the file that the long
// path `path` leads to (links followed). Both return false when the file
// cannot be examined.
bool IdentifyOpenFile(HANDLE handle, FileIdentity* identity);
bool IdentifyNamedFile(const wchar_t* path, FileIdentity* identity);

// A file on a disk that is not a folder.
inline bool IsRegular(const FileIdentity& identity) {
  return identity.disk_file &&
         (identity.attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// True when `a` and `b` are one file on a disk, as far as both are known.
bool SameFile(const FileIdentity& a, const FileIdentity& b);

// True when the file on a disk open as `handle` begins like an MKC text
// export: it is opened again for reading, so that a handle for writing alone
// can tell too. False when it is empty or may not be read.
bool OpenFileBeginsLikeMkcExport(HANDLE handle);

}  // namespace rcpcnv

#endif  // RCPCNV_PLATFORM_FILE_IDENTITY_WINDOWS_H_
