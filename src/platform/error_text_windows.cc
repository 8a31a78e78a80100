#include "platform/error_text.h"

#include <windows.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/wide_text_windows.h"

namespace rcpcnv {
namespace {

struct ErrorWords {
  int error;
  const char* text;
};

// The texts of those errnos as users of the program read them on Linux (the
// Windows C library words some of them otherwise), but for EBUSY, which
// stands for a file that another program has open and keeps others from.
constexpr std::array<ErrorWords, 18> kErrorTexts = {{
    {ENOENT, "No such file or directory"},
    {EACCES, "Permission denied"},
    {EEXIST, "File exists"},
    {ENOSPC, "No space left on device"},
    {EISDIR, "Is a directory"},
    {ENOTDIR, "Not a directory"},
    {ENAMETOOLONG, "File name too long"},
    {EINVAL, "Invalid argument"},
    {EIO, "Input/output error"},
    {EPIPE, "Broken pipe"},
    {EBUSY, "it is open in another program; close it there and try again"},
    {EILSEQ, "Invalid or incomplete multibyte or wide character"},
    {EMFILE, "Too many open files"},
    {ENOMEM, "Cannot allocate memory"},
    {EROFS, "Read-only file system"},
    {EXDEV, "Invalid cross-device link"},
    {EBADF, "Bad file descriptor"},
    {ELOOP, "Too many levels of symbolic links"},
}};

}  // namespace

const char* ErrorText(int error) {
  for (const ErrorWords& words : kErrorTexts) {
    if (words.error == error) return words.text;
  }
  if (error < kSystemErrorBase) return std::strerror(error);
  // The system's own words, in the user's language, without the line end
  // that it puts after them.
  static std::string text;
  std::array<wchar_t, 512> words{};
  DWORD size = ::FormatMessageW(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(error - kSystemErrorBase), 0, words.data(),
      static_cast<DWORD>(words.size()), nullptr);
  while (size > 0 && (words[size - 1] == L'\n' || words[size - 1] == L'\r' ||
                      words[size - 1] == L' ' || words[size - 1] == L'.')) {
    --size;
  }
  text = size == 0 ? "Windows error " + std::to_string(error - kSystemErrorBase)
                   : Narrow({words.data(), size});
  return text.c_str();
}

}  // namespace rcpcnv
