/*
 * Opens the input and checks the opened descriptor, not the name again.
 */
#include "driver/file_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rcpcnv {

int OpenInput(const char* name) {
  int fd = ::open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info;
  // open() accepts a directory for reading, so fstat must tell.
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace rcpcnv
