// The system's name for an open file, as the platform layer hands it to the
// driver: a file descriptor on POSIX systems, a handle's value on Windows;
// and what a sink writing to a terminal keeps between two writes.

#ifndef RCPCNV_PLATFORM_NATIVE_FILE_H_
#define RCPCNV_PLATFORM_NATIVE_FILE_H_

#include <array>
#include <cstddef>
#include <cstdint>

namespace rcpcnv {

#ifdef _WIN32
// A HANDLE, kept as an integer so that the driver needs no system header.
using NativeFile = std::intptr_t;
// A console is given UTF-16 made from the UTF-8: the first bytes of a
// character that one write cut off wait here for the next, which brings the
// rest.
struct TerminalCarry {
  std::array<char, 4> bytes{};
  std::size_t size = 0;
};
#else
using NativeFile = int;
// A terminal is given the bytes as they are: nothing waits.
struct TerminalCarry {};
#endif

// No file: a failed open, or a stream that is not there.
inline constexpr NativeFile kNoFile = -1;

}  // namespace rcpcnv

#endif  // RCPCNV_PLATFORM_NATIVE_FILE_H_
