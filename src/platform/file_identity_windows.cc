#include "platform/file_identity_windows.h"

#include <windows.h>

namespace rcpcnv {

bool IdentifyOpenFile(HANDLE handle, FileIdentity* identity) {
  *identity = {};
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  identity->disk_file = ::GetFileType(handle) == FILE_TYPE_DISK;
  if (!identity->disk_file) return true;
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(handle, &info)) return false;
  identity->volume = info.dwVolumeSerialNumber;
  identity->index_high = info.nFileIndexHigh;
  identity->index_low = info.nFileIndexLow;
  identity->attributes = info.dwFileAttributes;
  return true;
}

bool IdentifyNamedFile(const wchar_t* path, FileIdentity* identity) {
  // No access asked for, only the attributes: a file that another program
  // holds open, or that this user may not read, still shows who it is.
  HANDLE handle = ::CreateFileW(
      path, FILE_READ_ATTRIBUTES,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  bool known = IdentifyOpenFile(handle, identity);
  ::CloseHandle(handle);
  return known;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.disk_file && b.disk_file && a.volume == b.volume &&
         a.index_high == b.index_high && a.index_low == b.index_low;
}

}  // namespace rcpcnv
