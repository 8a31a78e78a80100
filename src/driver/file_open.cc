#include "driver/file_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rcpcnv {

int OpenInput(const char* name) {
  int fd = ::open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info;
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int OpenOutput(const char* name, int input_fd) {
  // Opened without O_TRUNC: the file is emptied only once it is known not
  // to be the input.
  int fd = ::open(name, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  struct stat output_info;
  struct stat input_info;
  bool usable = ::fstat(fd, &output_info) == 0 &&
                ::fstat(input_fd, &input_info) == 0 &&
                !(output_info.st_dev == input_info.st_dev &&
                  output_info.st_ino == input_info.st_ino);
  if (usable && S_ISREG(output_info.st_mode)) {
    usable = ::ftruncate(fd, 0) == 0;
  }
  if (!usable) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace rcpcnv
