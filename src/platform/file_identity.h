// Telling whether two files are one, for the checks that keep the run's
// standard streams and its output off its input, and reading a file's first
// bytes, for the checks of what it is.

#ifndef RCPCNV_PLATFORM_FILE_IDENTITY_H_
#define RCPCNV_PLATFORM_FILE_IDENTITY_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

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

// How many of a file's first bytes are read to tell what it is.
inline constexpr std::size_t kBeginningSize = 256;

// Reads the first bytes of the regular file open as `file` into `bytes`,
// from its start: all of them for a shorter file. The read goes through a
// handle of its own where the file's own could not read or would move where
// it writes (a stream opened for writing alone). Returns how many were read,
// or -1 when they cannot be read.
std::ptrdiff_t ReadBeginning(NativeFile file, std::span<char> bytes);

}  // namespace rcpcnv

#endif  // RCPCNV_PLATFORM_FILE_IDENTITY_H_
