#include "platform/file_open.h"

#include <windows.h>

#include <cerrno>
#include <string>

#include "platform/file_identity.h"
#include "platform/wide_text_windows.h"

namespace rcpcnv {

// Others may go on reading, writing and renaming the input while it is read,
// as on Linux; a folder opens only with FILE_FLAG_BACKUP_SEMANTICS, and is
// then told by its attributes.
NativeFile OpenInput(const char* name, bool* directory, int* error) {
  std::wstring path;
  if (!LongPath(name, &path, error)) return kNoFile;
  HANDLE handle = ::CreateFileW(
      path.c_str(), GENERIC_READ,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN,
      nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    *error = LastErrorNumber();
    return kNoFile;
  }
  FileIdentity identity;
  if (!IdentifyOpenFile(ToNativeFile(handle), &identity)) {
    *error = LastErrorNumber();
    ::CloseHandle(handle);
    return kNoFile;
  }
  if (identity.kind == FileKind::kDirectory) {
    *directory = true;
    ::CloseHandle(handle);
    return kNoFile;
  }
  return ToNativeFile(handle);
}

// Windows looks at the name without its last slashes, so that a file taken
// for a folder is told as on Linux. A drive's root keeps its slash.
int FolderError(const char* name) {
  std::wstring path;
  int error = 0;
  if (!LongPath(name, &path, &error)) return error;
  while (path.size() > 1 && path[path.size() - 2] != L':' &&
         (path.back() == L'\\' || path.back() == L'/')) {
    path.pop_back();
  }
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastErrorNumber();
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 0 : ENOTDIR;
}

}  // namespace rcpcnv
