#include "platform/file_identity_windows.h"

#include <windows.h>

#include <cstring>

#include "common/mkc_export.h"

namespace rcpcnv {

// The identifier comes from FileIdInfo, which needs no access right: a
// standard stream that a shell opened for writing alone still shows which
// file it is. File systems without it give the index of
// GetFileInformationByHandle. The attributes need FILE_READ_ATTRIBUTES; a
// handle without it is taken as no folder.
bool IdentifyOpenFile(HANDLE handle, FileIdentity* identity) {
  *identity = {};
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  identity->disk_file = ::GetFileType(handle) == FILE_TYPE_DISK;
  if (!identity->disk_file) return true;
  FILE_ID_INFO id_info = {};
  BY_HANDLE_FILE_INFORMATION info = {};
  if (::GetFileInformationByHandleEx(handle, FileIdInfo, &id_info,
                                     sizeof id_info)) {
    identity->volume = id_info.VolumeSerialNumber;
    identity->id = id_info.FileId;
  } else if (::GetFileInformationByHandle(handle, &info)) {
    identity->volume = info.dwVolumeSerialNumber;
    for (int i = 0; i < 4; ++i) {
      identity->id.Identifier[i] =
          static_cast<BYTE>(info.nFileIndexLow >> (8 * i));
      identity->id.Identifier[4 + i] =
          static_cast<BYTE>(info.nFileIndexHigh >> (8 * i));
    }
  } else {
    return false;
  }
  FILE_BASIC_INFO basic = {};
  if (::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic,
                                     sizeof basic)) {
    identity->attributes = basic.FileAttributes;
  }
  // A handle that tells nothing of its file (Wine gives zeros for one it
  // took over from a Linux process) is no file known.
  FILE_ID_128 none = {};
  identity->known = identity->volume != 0 ||
                    std::memcmp(&identity->id, &none, sizeof none) != 0;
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
  return a.disk_file && b.disk_file && a.known && b.known &&
         a.volume == b.volume && std::memcmp(&a.id, &b.id, sizeof a.id) == 0;
}

// Only a handle of its own is read: a read through the stream's handle
// would move the place where it writes.
bool OpenFileBeginsLikeMkcExport(HANDLE handle) {
  HANDLE reader =
      ::ReOpenFile(handle, GENERIC_READ,
                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
  if (reader == INVALID_HANDLE_VALUE) return false;
  char first = 0;
  DWORD got = 0;
  bool begins = ::ReadFile(reader, &first, 1, &got, nullptr) != 0 && got == 1 &&
                BeginsLikeMkcExport(first);
  ::CloseHandle(reader);
  return begins;
}

}  // namespace rcpcnv
