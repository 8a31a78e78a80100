#include "platform/file_attributes_linux.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace rcpcnv {
namespace {

// An attribute that the running user may not read or set, or that the file
// system does not keep, is no failure: it is left out, as the owner is.
bool LeftOut(int error) {
  return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP ||
         error == EACCES || error == ENODATA;
}

// The ACL beyond the permission bits, which a file made in a folder with a
// default ACL takes from that folder.
constexpr std::string_view kAccessAcl = "system.posix_acl_access";
// The privileges a program file gives the one who runs it: an output is no
// program, and an empty conversion, which writes nothing, would keep them
// (a write clears them).
constexpr std::string_view kCapability = "security.capability";

// Removes the ACL that the copy took from its folder: the copy then has the
// original's ACL once it is copied, and none where the original has none.
// Returns 0 or the error of a real failure.
int RemoveInheritedAcl(int copy_fd) {
  if (::fremovexattr(copy_fd, kAccessAcl.data()) == 0) return 0;
  bool none = errno == ENODATA || errno == ENOTSUP || errno == EOPNOTSUPP;
  return none ? 0 : errno;
}

// Copies every extended attribute, the ACL among them, but the file
// capability. Returns 0 or the error of a real failure.
int CopyExtendedAttributes(int original_fd, int copy_fd,
                           AttributeBuffers& buffers) {
  int error = RemoveInheritedAcl(copy_fd);
  if (error != 0) return error;
  ssize_t size =
      ::flistxattr(original_fd, buffers.names.data(), buffers.names.size());
  if (size < 0) return LeftOut(errno) ? 0 : errno;
  std::string_view rest(buffers.names.data(), static_cast<std::size_t>(size));
  while (!rest.empty()) {
    const char* name = rest.data();
    rest.remove_prefix(std::min(rest.size(), std::strlen(name) + 1));
    if (name == kCapability) continue;
    ssize_t value_size = ::fgetxattr(original_fd, name, buffers.value.data(),
                                     buffers.value.size());
    if (value_size < 0) {
      if (LeftOut(errno)) continue;
      return errno;
    }
    if (::fsetxattr(copy_fd, name, buffers.value.data(),
                    static_cast<std::size_t>(value_size), 0) != 0 &&
        !LeftOut(errno)) {
      return errno;
    }
  }
  return 0;
}

}  // namespace

int CopyFileAttributes(int original_fd, const struct stat& original,
                       int copy_fd, AttributeBuffers& buffers) {
  // The owner first: a change of owner clears bits and attributes that the
  // steps after it set.
  bool group_kept =
      ::fchown(copy_fd, original.st_uid, original.st_gid) == 0 ||
      ::fchown(copy_fd, static_cast<uid_t>(-1), original.st_gid) == 0;
  struct stat copy;
  if (::fstat(copy_fd, &copy) != 0) return errno;
  group_kept = group_kept || copy.st_gid == original.st_gid;
  int error = CopyExtendedAttributes(original_fd, copy_fd, buffers);
  if (error != 0) return error;
  // Last, as the ACL's mask follows the group bits, and without an ACL the
  // group bits are what its mask was.
  mode_t mode = original.st_mode & 0777;
  if (!group_kept) mode &= 0700;
  return ::fchmod(copy_fd, mode) == 0 ? 0 : errno;
}

}  // namespace rcpcnv
