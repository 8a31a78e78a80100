// Telling whether two files are one, for the checks that keep the run's
// standard streams and its output off its input, and whether a file begins
// like an MKC export, for the checks that keep the run off every export.

#ifndef RCPCNV_PLATFORM_FILE_IDENTITY_H_
#define RCPCNV_PLATFORM_FILE_IDENTITY_H_

#include <array>
#include <cstdint>

#include "platform/native_file.h"

namespace rcpcnv {

enum class FileKind {
  kOther,    // a device, pipe, FIFO, socket or terminal
  kRegular,  // a file on a disk that is not a folder
  kDirectory,
};

// A moment as the system keeps it for a file.
struct FileTime {
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;
  bool operator==(const FileTime&) const = default;
};

// What a file is: the same under every name or link that leads to it.
struct FileIdentity {
  FileKind kind = FileKind::kOther;
  // The device or volume the file is on and its number there (the inode, or
  // the volume's file identifier); only where `known`.
  bool known = false;
  std::uint64_t volume = 0;
  std::array<unsigned char, 16> number{};
  // Seen through a mount that gives its files a device number of its own
  // but passes on the rest (an overlay on Linux), and what it passes on.
  bool on_overlay = false;
  std::uint64_t size = 0;
  FileTime modified;
  FileTime changed;
};

// Fill *identity for the file open as `file`, or for the file `name` (UTF-8
// on Windows) leads to, links followed. Both return false when the file
// cannot be examined.
bool IdentifyOpenFile(NativeFile file, FileIdentity* identity);
bool IdentifyNamedFile(const char* name, FileIdentity* identity);

// True when `a` and `b` are one file under whatever names or links they were
// found: both known, on the same device or volume with the same number.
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

// True when the regular file open as `file` begins like an MKC text export;
// false when it is empty or its first byte cannot be read. On Windows the
// file is opened again for reading, so that a handle for writing alone can
// tell too; elsewhere only a file open for reading can.
bool OpenFileBeginsLikeMkcExport(NativeFile file);

// The same for the regular file that the standard stream `stream` writes
// into, which `identity` describes, opened again for reading where the
// stream was opened for writing alone, as a shell opens it. Where the user
// may not read it, *unreadable is set, and true returned, for one of the
// user's own that is not empty (Linux): it could be an export, the input
// itself seen through a file system that shows it write-only. Any other file
// that cannot be read is taken for no export.
bool StreamBeginsLikeMkcExport(NativeFile stream, const FileIdentity& identity,
                               bool* unreadable);

}  // namespace rcpcnv

#endif  // RCPCNV_PLATFORM_FILE_IDENTITY_H_
