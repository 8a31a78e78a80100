#include "platform/file_identity_linux.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>

#include "common/mkc_export.h"

namespace rcpcnv {
namespace {

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool IsOverlay(const struct statfs& system) {
  return static_cast<unsigned long>(system.f_type) == OVERLAYFS_SUPER_MAGIC;
}

}  // namespace

bool IdentifyOpenFile(int fd, FileIdentity* identity) {
  struct statfs system;
  if (::fstat(fd, &identity->info) != 0) return false;
  identity->on_overlay = ::fstatfs(fd, &system) == 0 && IsOverlay(system);
  return true;
}

bool IdentifyNamedFile(const char* name, FileIdentity* identity) {
  struct statfs system;
  if (::stat(name, &identity->info) != 0) return false;
  identity->on_overlay = ::statfs(name, &system) == 0 && IsOverlay(system);
  return true;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.info.st_dev == b.info.st_dev && a.info.st_ino == b.info.st_ino;
}

bool MayBeOneFile(const FileIdentity& a, const FileIdentity& b) {
  const struct stat& x = a.info;
  const struct stat& y = b.info;
  if (x.st_dev == y.st_dev) return x.st_ino == y.st_ino;
  if (!a.on_overlay && !b.on_overlay) return false;
  return S_ISREG(x.st_mode) && S_ISREG(y.st_mode) && x.st_size == y.st_size &&
         SameTime(x.st_mtim, y.st_mtim) &&
         (x.st_ino == y.st_ino || SameTime(x.st_ctim, y.st_ctim));
}

bool OpenFileBeginsLikeMkcExport(int fd) {
  char first = 0;
  ssize_t got = 0;
  do {
    got = ::pread(fd, &first, 1, 0);
  } while (got < 0 && errno == EINTR);
  return got == 1 && BeginsLikeMkcExport(first);
}

}  // namespace rcpcnv
