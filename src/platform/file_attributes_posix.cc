#include "platform/file_attributes_posix.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace rcpcnv {
namespace {

// The system's own limits on the list of an inode's attribute names and on
// one attribute's value.
constexpr std::size_t kMostNameBytes = 64 * 1024;
constexpr std::size_t kMostValueBytes = 64 * 1024;

// An attribute that the running user may not read or set, or that the file
// system does not keep, is no failure: it is left out, as the owner is.
bool LeftOut(int error) {
  return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP ||
         error == EACCES || error == ENODATA;
}

// Copies every extended attribute; the ACL is one of them
// (system.posix_acl_access). Returns 0 or the error of a real failure.
int CopyExtendedAttributes(int original_fd, int copy_fd) {
  std::array<char, kMostNameBytes> names;
  ssize_t size = ::flistxattr(original_fd, names.data(), names.size());
  if (size < 0) return LeftOut(errno) ? 0 : errno;
  std::array<char, kMostValueBytes> value;
  std::string_view rest(names.data(), static_cast<std::size_t>(size));
  while (!rest.empty()) {
    const char* name = rest.data();
    rest.remove_prefix(std::min(rest.size(), std::strlen(name) + 1));
    ssize_t value_size =
        ::fgetxattr(original_fd, name, value.data(), value.size());
    if (value_size < 0) {
      if (LeftOut(errno)) continue;
      return errno;
    }
    if (::fsetxattr(copy_fd, name, value.data(),
                    static_cast<std::size_t>(value_size), 0) != 0 &&
        !LeftOut(errno)) {
      return errno;
    }
  }
  return 0;
}

}  // namespace

int CopyFileAttributes(int original_fd, const struct stat& original,
                       int copy_fd) {
  // The owner first: a change of owner clears bits and attributes that the
  // steps after it set.
  bool group_kept =
      ::fchown(copy_fd, original.st_uid, original.st_gid) == 0 ||
      ::fchown(copy_fd, static_cast<uid_t>(-1), original.st_gid) == 0;
  struct stat copy;
  if (::fstat(copy_fd, &copy) != 0) return errno;
  group_kept = group_kept || copy.st_gid == original.st_gid;
  int error = CopyExtendedAttributes(original_fd, copy_fd);
  if (error != 0) return error;
  // Last, as the ACL's mask follows the group bits.
  mode_t mode = original.st_mode & 0777;
  if (!group_kept) mode &= 0700;
  return ::fchmod(copy_fd, mode) == 0 ? 0 : errno;
}

}  // namespace rcpcnv
