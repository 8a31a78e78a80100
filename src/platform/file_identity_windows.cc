#include "platform/file_identity.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "platform/wide_text_windows.h"

namespace rcpcnv {

// The identifier comes from FileIdInfo, which needs no access right: a
// standard stream that a shell opened for writing alone still shows which
// file it is. File systems without it give the index of
// GetFileInformationByHandle. The attributes need FILE_READ_ATTRIBUTES; a
// handle without it is taken as no folder.
bool IdentifyOpenFile(NativeFile file, FileIdentity* identity) {
  *identity = {};
  HANDLE handle = ToHandle(file);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  if (::GetFileType(handle) != FILE_TYPE_DISK) return true;
  identity->kind = FileKind::kRegular;
  FILE_ID_INFO id_info = {};
  BY_HANDLE_FILE_INFORMATION info = {};
  if (::GetFileInformationByHandleEx(handle, FileIdInfo, &id_info,
                                     sizeof id_info)) {
    identity->volume = id_info.VolumeSerialNumber;
    static_assert(sizeof id_info.FileId == sizeof identity->number);
    std::memcpy(identity->number.data(), &id_info.FileId,
                sizeof id_info.FileId);
  } else if (::GetFileInformationByHandle(handle, &info)) {
    identity->volume = info.dwVolumeSerialNumber;
    for (int i = 0; i < 4; ++i) {
      identity->number[i] = static_cast<BYTE>(info.nFileIndexLow >> (8 * i));
      identity->number[4 + i] =
          static_cast<BYTE>(info.nFileIndexHigh >> (8 * i));
    }
  } else {
    return false;
  }
  FILE_STANDARD_INFO standard = {};
  if (::GetFileInformationByHandleEx(handle, FileStandardInfo, &standard,
                                     sizeof standard)) {
    identity->size = static_cast<std::uint64_t>(standard.EndOfFile.QuadPart);
  }
  FILE_BASIC_INFO basic = {};
  if (::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic,
                                     sizeof basic) &&
      (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    identity->kind = FileKind::kDirectory;
  }
  // A handle that tells nothing of its file (Wine gives zeros for one it
  // took over from a Linux process) is no file known.
  identity->known =
      identity->volume != 0 || identity->number != decltype(identity->number){};
  return true;
}

// No access asked for, only the attributes: a file that another program
// holds open, or that this user may not read, still shows who it is.
bool IdentifyNamedFile(const char* name, FileIdentity* identity) {
  std::wstring path;
  int error = 0;
  if (!LongPath(name, &path, &error)) return false;
  HANDLE handle = ::CreateFileW(
      path.c_str(), FILE_READ_ATTRIBUTES,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  bool known = IdentifyOpenFile(ToNativeFile(handle), identity);
  ::CloseHandle(handle);
  return known;
}

// Only a handle of its own is read: a read through the stream's handle
// would move the place where it writes.
std::ptrdiff_t ReadBeginning(NativeFile file, std::span<char> bytes) {
  HANDLE reader =
      ::ReOpenFile(ToHandle(file), GENERIC_READ,
                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
  if (reader == INVALID_HANDLE_VALUE) return -1;
  std::size_t got = 0;
  bool failed = false;
  while (got < bytes.size()) {
    DWORD read = 0;
    if (::ReadFile(reader, bytes.data() + got,
                   static_cast<DWORD>(bytes.size() - got), &read,
                   nullptr) == 0) {
      failed = true;
      break;
    }
    if (read == 0) break;
    got += read;
  }
  ::CloseHandle(reader);
  return failed ? -1 : static_cast<std::ptrdiff_t>(got);
}

}  // namespace rcpcnv
