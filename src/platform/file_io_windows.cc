#include "platform/file_io.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/standard_streams.h"
#include "platform/wide_text_windows.h"

namespace rcpcnv {
namespace {

// The most one call reads or writes: the calls count in DWORDs.
constexpr std::size_t kLargestCall = std::size_t{1} << 30;
// The UTF-8 bytes converted for one write to a console.
constexpr std::size_t kConsolePiece = 4096;

// How many bytes at the end of `bytes` begin a UTF-8 character that they do
// not finish (0 to 3).
std::size_t UnfinishedTail(std::string_view bytes) {
  std::size_t back = std::min<std::size_t>(bytes.size(), 3);
  for (std::size_t i = 1; i <= back; ++i) {
    auto byte = static_cast<unsigned char>(bytes[bytes.size() - i]);
    if ((byte & 0xc0) == 0x80) continue;  // a continuation byte
    std::size_t length = byte >= 0xf0   ? 4
                         : byte >= 0xe0 ? 3
                         : byte >= 0xc0 ? 2
                                        : 1;
    return length > i ? i : 0;
  }
  return 0;
}

// Writes all of `wide` to the console.
bool WriteConsoleText(HANDLE console, const wchar_t* wide, std::size_t size,
                      int* error) {
  while (size > 0) {
    DWORD written = 0;
    if (!::WriteConsoleW(console, wide, static_cast<DWORD>(size), &written,
                         nullptr) ||
        written == 0) {
      *error = written == 0 && ::GetLastError() == ERROR_SUCCESS
                   ? EIO
                   : LastErrorNumber();
      return false;
    }
    wide += written;
    size -= written;
  }
  return true;
}

// Writes `bytes` as they are.
bool WriteBytes(HANDLE file, std::string_view bytes, int* error) {
  while (!bytes.empty()) {
    DWORD written = 0;
    DWORD size = static_cast<DWORD>(std::min(bytes.size(), kLargestCall));
    if (!::WriteFile(file, bytes.data(), size, &written, nullptr)) {
      *error = LastErrorNumber();
      return false;
    }
    if (written == 0) {
      *error = EIO;
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

int FileHandle::CloseFile(NativeFile file) {
  return ::CloseHandle(ToHandle(file)) ? 0 : LastErrorNumber();
}

bool FileSource::ReadChunk() {
  DWORD count = 0;
  if (::ReadFile(ToHandle(fd_), chunk_.data(),
                 static_cast<DWORD>(chunk_.size()), &count, nullptr)) {
    chunk_fill_ = count;
    return true;
  }
  DWORD code = ::GetLastError();
  // The writing end of a pipe closed: the end of the input.
  if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return true;
  error_ = ErrorNumber(code);
  return false;
}

// A console is given text, not bytes: the UTF-8 as UTF-16, so that it shows
// every character as typed whatever its code page. A line whose bytes are no
// UTF-8 (a title in an old code page) goes to it as it is, shown in the
// console's code page as any other program's would be; the choice is made
// line by line, as a collection may mix both. Files and pipes get the bytes
// unchanged.
bool FileSink::Write(std::string_view bytes) {
  return WriteBytes(ToHandle(fd_), bytes, &error_);
}

bool ConsoleSink::Write(std::string_view bytes) {
  if (!IsTerminal(fd_)) return FileSink::Write(bytes);
  HANDLE handle = ToHandle(fd_);
  std::array<char, kConsolePiece + 4> piece;
  std::array<wchar_t, kConsolePiece + 4> wide;
  while (!bytes.empty()) {
    std::size_t held = carry_size_;
    std::memcpy(piece.data(), carry_.data(), held);
    std::size_t taken = std::min(bytes.size(), kConsolePiece);
    std::memcpy(piece.data() + held, bytes.data(), taken);
    bytes.remove_prefix(taken);
    std::string_view text(piece.data(), held + taken);
    std::size_t tail = UnfinishedTail(text);
    carry_size_ = tail;
    std::memcpy(carry_.data(), text.data() + text.size() - tail, tail);
    text.remove_suffix(tail);
    // The UTF-8 lines gather as UTF-16 and go in one call, up to a line
    // that is no UTF-8.
    std::size_t gathered = 0;
    while (!text.empty()) {
      std::size_t end = text.find('\n');
      std::string_view line =
          text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
      text.remove_prefix(line.size());
      int count = ::MultiByteToWideChar(
          CP_UTF8, MB_ERR_INVALID_CHARS, line.data(),
          static_cast<int>(line.size()), wide.data() + gathered,
          static_cast<int>(wide.size() - gathered));
      if (count > 0) {
        gathered += static_cast<std::size_t>(count);
        continue;
      }
      if (!WriteConsoleText(handle, wide.data(), gathered, &error_) ||
          !WriteBytes(handle, line, &error_)) {
        return false;
      }
      gathered = 0;
    }
    if (!WriteConsoleText(handle, wide.data(), gathered, &error_)) {
      return false;
    }
  }
  return true;
}

}  // namespace rcpcnv
