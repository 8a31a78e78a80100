/*
 * Converts text between UTF-8 and UTF-16, turns file names into absolute prefixed paths, and
 * translates system error codes into errno values. Both conversions call the system twice, first
 * for the length and then for the text. LongPath builds on Widen and passes its error on.
 */
#include "platform/wide_text_windows.h"

#include <windows.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

namespace rcpcnv {
namespace {

struct ErrorMapping {
  DWORD code;
  int error;
};

// The system's errors that mean what an errno means, so that the reason a
// user reads is the one the program gives on Linux.
constexpr std::array<ErrorMapping, 29> kErrorMappings = {{
    {ERROR_FILE_NOT_FOUND, ENOENT},
    {ERROR_PATH_NOT_FOUND, ENOENT},
    {ERROR_INVALID_DRIVE, ENOENT},
    {ERROR_BAD_NETPATH, ENOENT},
    {ERROR_BAD_NET_NAME, ENOENT},
    {ERROR_BAD_PATHNAME, ENOENT},
    {ERROR_INVALID_NAME, EINVAL},
    {ERROR_DIRECTORY, ENOTDIR},
    {ERROR_ACCESS_DENIED, EACCES},
    {ERROR_WRITE_PROTECT, EROFS},
    {ERROR_SHARING_VIOLATION, EBUSY},
    {ERROR_LOCK_VIOLATION, EBUSY},
    {ERROR_DELETE_PENDING, EBUSY},
    {ERROR_FILE_EXISTS, EEXIST},
    {ERROR_ALREADY_EXISTS, EEXIST},
    {ERROR_DISK_FULL, ENOSPC},
    {ERROR_HANDLE_DISK_FULL, ENOSPC},
    {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
    {ERROR_BUFFER_OVERFLOW, ENAMETOOLONG},
    {ERROR_TOO_MANY_OPEN_FILES, EMFILE},
    {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
    {ERROR_OUTOFMEMORY, ENOMEM},
    {ERROR_INVALID_HANDLE, EBADF},
    {ERROR_BROKEN_PIPE, EPIPE},
    {ERROR_NO_DATA, EPIPE},
    {ERROR_PIPE_NOT_CONNECTED, EPIPE},
    {ERROR_NOT_SAME_DEVICE, EXDEV},
    {ERROR_CANT_RESOLVE_FILENAME, ELOOP},
    {ERROR_NO_UNICODE_TRANSLATION, EILSEQ},
}};

bool StartsWith(std::wstring_view text, std::wstring_view start) {
  return text.substr(0, start.size()) == start;
}

}  // namespace

bool Widen(std::string_view text, std::wstring* wide, int* error) {
  wide->clear();
  // The system call fails on a length of zero, so empty text is answered here, as a success.
  if (text.empty()) return true;
  int size = static_cast<int>(text.size());
  // MB_ERR_INVALID_CHARS makes bad bytes fail the call; without it they would be replaced, and a
  // file name would come to mean another file.
  int count = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                    size, nullptr, 0);
  if (count <= 0) {
    *error = EILSEQ;
    return false;
  }
  wide->resize(static_cast<std::size_t>(count));
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size,
                        wide->data(), count);
  return true;
}

std::string Narrow(std::wstring_view wide) {
  std::string text;
  if (wide.empty()) return text;
  int size = static_cast<int>(wide.size());
  int count = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0,
                                    nullptr, nullptr);
  if (count <= 0) return text;
  text.resize(static_cast<std::size_t>(count));
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), count,
                        nullptr, nullptr);
  return text;
}

// Writes *path only on success; a caller's earlier value survives a failure.
bool LongPath(const char* name, std::wstring* path, int* error) {
  std::wstring wide;
  if (!Widen(name, &wide, error)) return false;
  if (wide.empty() || wide.find(L'\0') != std::wstring::npos) {
    *error = ENOENT;
    return false;
  }
  // Has to come before GetFullPathNameW, which would resolve dots and slashes that this prefix
  // tells the system to take literally.
  if (StartsWith(wide, L"\\\\?\\")) {
    *path = wide;
    return true;
  }
  // Asked with no buffer, the call returns the length with the terminating null; given enough
  // room, it returns the length without it. For C:\a that is 5, then 4, so a used below size means
  // the path fitted.
  DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  std::wstring full(size, L'\0');
  DWORD used =
      size == 0 ? 0
                : ::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (used == 0 || used >= size) {
    *error = used == 0 ? LastErrorNumber() : ENAMETOOLONG;
    return false;
  }
  // Cuts off the terminating null's place. Of the tests below, the one for a share has to come
  // second, as \\.\NUL also starts with two backslashes and would become \\?\UNC\.\NUL.
  full.resize(used);
  // The forward-slash forms of the two prefixes (//?/, //./) come back as
  // the prefixes themselves, their paths normalised.
  if (StartsWith(full, L"\\\\.\\") || StartsWith(full, L"\\\\?\\")) {
    *path = full;
  } else if (StartsWith(full, L"\\\\")) {
    *path = L"\\\\?\\UNC\\" + full.substr(2);
  } else {
    *path = L"\\\\?\\" + full;
  }
  return true;
}

int ErrorNumber(DWORD code) {
  for (const ErrorMapping& mapping : kErrorMappings) {
    if (mapping.code == code) return mapping.error;
  }
  // The base keeps these numbers clear of the errno values: ERROR_INVALID_FUNCTION, code 1, gives
  // 0x10001.
  return kSystemErrorBase + static_cast<int>(code & 0xffff);
}

}  // namespace rcpcnv
