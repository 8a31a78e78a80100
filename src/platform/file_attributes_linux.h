// What a replaced output keeps of the file it replaces: owner, group,
// ACL, extended attributes and permission bits.

#ifndef RCPCNV_PLATFORM_FILE_ATTRIBUTES_LINUX_H_
#define RCPCNV_PLATFORM_FILE_ATTRIBUTES_LINUX_H_

#include <sys/stat.h>

#include <array>
#include <cstddef>

namespace rcpcnv {

// Room for the list of a file's extended attribute names and for one value,
// each as large as the system lets it be. Allocated on the heap: a run on a
// small stack (ulimit -s 64) has no room for it there.
struct AttributeBuffers {
  static constexpr std::size_t kMostNameBytes = 64 * 1024;
  static constexpr std::size_t kMostValueBytes = 64 * 1024;

  std::array<char, kMostNameBytes> names;
  std::array<char, kMostValueBytes> value;
};

// Gives the new file open as `copy_fd` (made by this run, permission bits
// 0600) the owner, group, extended attributes (the ACL among them) and
// permission bits of the file open as `original_fd`, which `original`
// describes, as far as the running user may set them: an owner, group or
// attribute that the system refuses to set (EPERM, ENOTSUP) is left out.
// The new file ends with the old one's ACL or with none, never with one
// it took from its folder's default ACL; a file capability
// (security.capability) is never copied. Where the group cannot be kept,
// the group and others get no permission bits, so that nobody may read the
// new file who could not read the old. Returns 0, or the system's error
// number of a failure that is none of these.
int CopyFileAttributes(int original_fd, const struct stat& original,
                       int copy_fd, AttributeBuffers& buffers);

}  // namespace rcpcnv

#endif  // RCPCNV_PLATFORM_FILE_ATTRIBUTES_LINUX_H_
