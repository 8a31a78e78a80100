/*
 * Turns stat results into a FileIdentity and reads a file's first bytes on Linux. Both identify
 * functions replace the whole identity through IdentityOf, then set on_overlay from a second call
 * that asks about the file system. ReadBeginning uses IdentityOf with SameFile to check a
 * descriptor it opened anew. Reads are positional, so the caller's file offset stays where it was.
 */
#include "platform/file_identity_linux.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace rcpcnv {
namespace {

FileTime TimeOf(const struct timespec& time) {
  return {static_cast<std::int64_t>(time.tv_sec),
          static_cast<std::int64_t>(time.tv_nsec)};
}

bool IsOverlay(const struct statfs& system) {
  return static_cast<unsigned long>(system.f_type) == OVERLAYFS_SUPER_MAGIC;
}

}  // namespace

FileIdentity IdentityOf(const struct stat& info) {
  FileIdentity identity;
  identity.kind = S_ISREG(info.st_mode)   ? FileKind::kRegular
                  : S_ISDIR(info.st_mode) ? FileKind::kDirectory
                                          : FileKind::kOther;
  identity.known = true;
  identity.volume = static_cast<std::uint64_t>(info.st_dev);
  static_assert(sizeof info.st_ino <= sizeof identity.number);
  // The inode fills only the first bytes, 8 of the 16 where st_ino has 64 bits; the rest stay zero
  // from the initializer, so SameFile can compare whole arrays.
  std::memcpy(identity.number.data(), &info.st_ino, sizeof info.st_ino);
  identity.size = static_cast<std::uint64_t>(info.st_size);
  identity.modified = TimeOf(info.st_mtim);
  identity.changed = TimeOf(info.st_ctim);
  return identity;
}

bool IdentifyOpenFile(NativeFile file, FileIdentity* identity) {
  struct stat info;
  struct statfs system;
  if (::fstat(file, &info) != 0) return false;
  *identity = IdentityOf(info);
  // A failed fstatfs leaves the flag false and still counts as success.
  identity->on_overlay = ::fstatfs(file, &system) == 0 && IsOverlay(system);
  return true;
}

bool IdentifyNamedFile(const char* name, FileIdentity* identity) {
  struct stat info;
  struct statfs system;
  if (::stat(name, &info) != 0) return false;
  *identity = IdentityOf(info);
  identity->on_overlay = ::statfs(name, &system) == 0 && IsOverlay(system);
  return true;
}

namespace {

// Reads from `fd` at its start until `bytes` is full or the file ends.
std::ptrdiff_t ReadAtStart(int fd, std::span<char> bytes) {
  std::size_t got = 0;
  while (got < bytes.size()) {
    ssize_t read = ::pread(fd, bytes.data() + got, bytes.size() - got,
                           static_cast<off_t>(got));
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) return -1;
    // End of file: 100 bytes read into a span of 256 give 100, then 0, and the result is 100.
    if (read == 0) break;
    got += static_cast<std::size_t>(read);
  }
  return static_cast<std::ptrdiff_t>(got);
}

}  // namespace

// A file opened for writing alone (a shell's ">>") is opened again for
// reading through /proc, and only taken when it is still the same file.
std::ptrdiff_t ReadBeginning(NativeFile file, std::span<char> bytes) {
  std::ptrdiff_t got = ReadAtStart(file, bytes);
  // errno is still the failed pread's here; EBADF is its answer for a descriptor not open for
  // reading.
  if (got >= 0 || errno != EBADF) return got;
  char path[32];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", file);
  int reader = ::open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (reader < 0) return -1;
  struct stat opened;
  struct stat original;
  // Size and times are not compared, so a file growing between the two calls still matches.
  bool same = ::fstat(reader, &opened) == 0 && ::fstat(file, &original) == 0 &&
              SameFile(IdentityOf(opened), IdentityOf(original));
  got = same ? ReadAtStart(reader, bytes) : -1;
  ::close(reader);
  return got;
}

}  // namespace rcpcnv
