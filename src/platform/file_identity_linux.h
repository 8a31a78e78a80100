// What Linux's files of the platform layer share of a file's identity.

#ifndef RCPCNV_PLATFORM_FILE_IDENTITY_LINUX_H_
#define RCPCNV_PLATFORM_FILE_IDENTITY_LINUX_H_

#include <sys/stat.h>

#include "platform/file_identity.h"

namespace rcpcnv {

// The identity that `info` (stat's) gives, known, not on an overlay.
FileIdentity IdentityOf(const struct stat& info);

}  // namespace rcpcnv

#endif  // RCPCNV_PLATFORM_FILE_IDENTITY_LINUX_H_
