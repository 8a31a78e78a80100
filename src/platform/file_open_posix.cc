/*
 * Tells folders from other files by the mode the system reports; OpenInput asks about the
 * descriptor it opened, so the answer holds for the very file returned.
 */
#include "platform/file_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace rcpcnv {

NativeFile OpenInput(const char* name, bool* directory, int* error) {
  int fd = ::open(name, O_RDONLY | O_CLOEXEC);
  struct stat info;
  // Saved before close, which may overwrite errno.
  if (fd < 0 || ::fstat(fd, &info) != 0) {
    *error = errno;
    if (fd >= 0) ::close(fd);
    return kNoFile;
  }
  if (S_ISDIR(info.st_mode)) {
    *directory = true;
    ::close(fd);
    return kNoFile;
  }
  return fd;
}

int FolderError(const char* name) {
  struct stat info;
  if (::stat(name, &info) != 0) return errno;
  return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

}  // namespace rcpcnv
