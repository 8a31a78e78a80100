// The system's name for an open file, as the platform layer hands it to the
// driver: a file descriptor on POSIX systems, a handle's value on Windows.

#ifndef RCPCNV_PLATFORM_NATIVE_FILE_H_
#define RCPCNV_PLATFORM_NATIVE_FILE_H_

#include <cstdint>

namespace rcpcnv {

#ifdef _WIN32
// A HANDLE, kept as an integer so that the driver needs no system header.
using NativeFile = std::intptr_t;
#else
using NativeFile = int;
#endif

// No file: a failed open, or a stream that is not there.
inline constexpr NativeFile kNoFile = -1;

}  // namespace rcpcnv

#endif  // RCPCNV_PLATFORM_NATIVE_FILE_H_
