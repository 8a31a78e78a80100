#include "platform/file_identity_linux.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/mkc_export.h"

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

bool OpenFileBeginsLikeMkcExport(NativeFile file) {
  char first = 0;
  ssize_t got = 0;
  do {
    got = ::pread(file, &first, 1, 0);
  } while (got < 0 && errno == EINTR);
  return got == 1 && BeginsLikeMkcExport(first);
}

// Opened again through /proc. Another user's file that the user may not read
// was opened for the run by one who may (sudo, a service manager writing a
// log); without /proc nothing is known. Either is taken for none.
bool StreamBeginsLikeMkcExport(NativeFile stream, const FileIdentity& identity,
                               bool* unreadable) {
  if (OpenFileBeginsLikeMkcExport(stream)) return true;
  char path[32];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", stream);
  int reader = ::open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (reader < 0) {
    // The owner is asked only here, where it counts.
    bool denied = errno == EACCES;
    struct stat info;
    *unreadable = denied && identity.size != 0 && ::fstat(stream, &info) == 0 &&
                  info.st_uid == ::geteuid();
    return *unreadable;
  }
  struct stat opened;
  bool begins = ::fstat(reader, &opened) == 0 &&
                SameFile(IdentityOf(opened), identity) &&
                OpenFileBeginsLikeMkcExport(reader);
  ::close(reader);
  return begins;
}

}  // namespace rcpcnv
