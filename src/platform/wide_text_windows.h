// What the Windows files of the platform layer share: UTF-8 and UTF-16,
// the long form of a path, error numbers, and handles as native files.

#ifndef RCPCNV_PLATFORM_WIDE_TEXT_WINDOWS_H_
#define RCPCNV_PLATFORM_WIDE_TEXT_WINDOWS_H_

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/native_file.h"

namespace rcpcnv {

inline HANDLE ToHandle(NativeFile file) {
  return reinterpret_cast<HANDLE>(file);
}
// A missing handle (null, as GetStdHandle gives for none) is kNoFile.
inline NativeFile ToNativeFile(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return kNoFile;
  return reinterpret_cast<NativeFile>(handle);
}

// Sets *wide to the UTF-16 form of the UTF-8 `text`. False, with *error set
// to EILSEQ, for bytes that are no UTF-8.
bool Widen(std::string_view text, std::wstring* wide, int* error);
// The UTF-8 form of `wide`; a lone surrogate becomes U+FFFD.
std::string Narrow(std::wstring_view wide);

// Sets *path to the absolute, normalised form of the file name `name` (UTF-8)
// with the \\?\ prefix (\\?\UNC\ for a share) that lifts the length limit of
// 260 characters; a name already in that form is kept as it is, and so is a
// device (\\.\NUL); the forward-slash forms of both (//?/C:/..., //./NUL)
// are given them. False, with *error set, when it cannot be formed.
bool LongPath(const char* name, std::wstring* path, int* error);

// The error number (errno's) for the system's error `code`: the errno for
// the errors that have one, kSystemErrorBase + code for the rest.
inline constexpr int kSystemErrorBase = 0x10000;
int ErrorNumber(DWORD code);
// The same, for the calling thread's last error.
inline int LastErrorNumber() { return ErrorNumber(::GetLastError()); }

}  // namespace rcpcnv

#endif  // RCPCNV_PLATFORM_WIDE_TEXT_WINDOWS_H_
