#include "platform/output_file.h"

#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/file_identity.h"
#include "platform/output_file_state.h"
#include "platform/process_windows.h"
#include "platform/replacement_windows.h"
#include "platform/wide_text_windows.h"

namespace rcpcnv {
namespace {

// The longest name of one file in a folder, in UTF-16 units.
constexpr std::size_t kMaxNameLength = 255;
constexpr DWORD kShareAll =
    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The path a handle's file has now, links and junctions resolved, in the
// \\?\ form; empty when the system cannot tell.
std::wstring FinalPath(HANDLE handle) {
  DWORD flags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
  DWORD size = ::GetFinalPathNameByHandleW(handle, nullptr, 0, flags);
  if (size == 0) return {};
  std::wstring path(size, L'\0');
  DWORD used = ::GetFinalPathNameByHandleW(handle, path.data(), size, flags);
  if (used == 0 || used >= size) return {};
  path.resize(used);
  return path;
}

// The attributes of the file open as `handle` (FILE_READ_ATTRIBUTES), 0
// where the system does not tell them.
DWORD AttributesOf(HANDLE handle) {
  FILE_BASIC_INFO basic = {};
  return ::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic,
                                        sizeof basic)
             ? basic.FileAttributes
             : 0;
}

// Whether creating a file failed because the place for it is not there: no
// such folder, drive, share or device (a temporary file beside LPT1 is one
// in the device namespace). The output's name is then wrong, not the folder
// unable to hold a temporary file.
bool NoSuchPlace(DWORD code) {
  return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ||
         code == ERROR_INVALID_DRIVE || code == ERROR_BAD_NETPATH ||
         code == ERROR_BAD_NET_NAME || code == ERROR_BAD_PATHNAME ||
         code == ERROR_INVALID_NAME;
}

// A path in the \\?\ form as a user writes it (C:\..., \\server\...), in
// UTF-8.
std::string ShownPath(std::wstring_view path) {
  constexpr std::wstring_view kLongShare = L"\\\\?\\UNC\\";
  constexpr std::wstring_view kLong = L"\\\\?\\";
  if (path.substr(0, kLongShare.size()) == kLongShare) {
    return "\\\\" + Narrow(path.substr(kLongShare.size()));
  }
  if (path.substr(0, kLong.size()) == kLong) path.remove_prefix(kLong.size());
  return Narrow(path);
}

}  // namespace

class WindowsOutputFile final : public OutputFile {
 public:
  WindowsOutputFile() = default;
  ~WindowsOutputFile() override {
    if (has_temporary_) RemoveTemporary();
  }

  NativeFile OpenFile(const char* name, const FileIdentity& input) override;
  bool Commit(int* error) override;
  std::string_view left_temporary() const override { return left_temporary_; }
  bool conversion_kept() const override { return conversion_kept_; }
  bool found_stranger() const override { return stranger_; }
  bool Discard() override {
    if (!has_temporary_) return true;
    // One that went with its folder is not there to name.
    DWORD code = RemoveTemporary();
    if (code != 0 && code != ERROR_PATH_NOT_FOUND) {
      left_temporary_ = ShownPath(temporary_);
    }
    return left_temporary_.empty();
  }

 private:
  // A device or a pipe, written as it is.
  NativeFile OpenInPlace(const FileIdentity& input);
  // Creates the temporary file beside path_. Returns it, or kNoFile with
  // the refusal set.
  NativeFile CreateTemporary();
  // Removes the temporary file: 0, or the system's error code.
  DWORD RemoveTemporary();

  std::wstring path_;       // the output, in the \\?\ form
  std::wstring temporary_;  // the temporary file beside it
  // A handle of the temporary file's own, for the flush before the
  // replacement: the caller closes the one it was given.
  HANDLE flush_handle_ = INVALID_HANDLE_VALUE;
  bool has_temporary_ = false;
  bool replaces_ = false;       // an existing output is replaced
  DWORD kept_attributes_ = 0;   // its Hidden and System attributes
  std::string left_temporary_;  // after a failed Commit, as the user writes it
  bool conversion_kept_ = false;
  FileIdentity checked_;  // the existing output, where replaces_
  bool stranger_ = false;
};

// The output's name is made absolute and normalised once (GetFullPathNameW:
// .\ and ..\ resolved, / taken as \), and an existing output is identified
// by its volume and file index, which no other name for it changes; a link
// or junction is followed to the file it leads to, which is the one
// replaced.
NativeFile WindowsOutputFile::OpenFile(const char* name,
                                       const FileIdentity& input) {
  int error = 0;
  if (!LongPath(name, &path_, &error)) {
    return Refuse(OutputRefusal::kCannotCreate, error);
  }
  // A ':' past the drive's names a stream inside a file (NAME:stream on
  // NTFS), which the replacement would leave beside a stray file.
  std::size_t drive_colon = path_.size() > 5 && path_[5] == L':' ? 5 : 0;
  if (path_.find(L':', drive_colon + 1) != std::wstring::npos) {
    return Refuse(OutputRefusal::kCannotCreate, EINVAL);
  }
  // The long form keeps what Windows drops from every other name: dots and
  // blanks at the end of the last part, which no program could open again.
  while (path_.size() > 1 && (path_.back() == L'.' || path_.back() == L' ') &&
         path_.find_last_not_of(L'.') != path_.rfind(L'\\')) {
    path_.pop_back();
  }
  if (path_.back() == L'\\') {
    return Refuse(OutputRefusal::kCannotCreate, EINVAL);
  }
  // Too long a last part would fail only at the rename, after the work.
  if (path_.size() - path_.rfind(L'\\') - 1 > kMaxNameLength) {
    return Refuse(OutputRefusal::kCannotCreate, ENAMETOOLONG);
  }
  HANDLE found =
      ::CreateFileW(path_.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (found == INVALID_HANDLE_VALUE) {
    DWORD code = ::GetLastError();
    if (code != ERROR_FILE_NOT_FOUND) {
      return Refuse(OutputRefusal::kCannotCreate, ErrorNumber(code));
    }
    return CreateTemporary();
  }
  FileIdentity existing;
  bool known = IdentifyOpenFile(ToNativeFile(found), &existing);
  std::wstring final_path = known ? FinalPath(found) : std::wstring();
  DWORD attributes = known ? AttributesOf(found) : 0;
  OutputRefusal kept = known && existing.kind == FileKind::kRegular
                           ? LookAtExisting(ToNativeFile(found))
                           : OutputRefusal::kNone;
  ::CloseHandle(found);
  if (!known) return Refuse(OutputRefusal::kCannotCreate, LastErrorNumber());
  if (existing.kind == FileKind::kOther) return OpenInPlace(input);
  if (existing.kind == FileKind::kDirectory) {
    return Refuse(OutputRefusal::kDirectory, 0);
  }
  if (SameFile(existing, input)) {
    return Refuse(OutputRefusal::kInput, 0);
  }
  if (kept != OutputRefusal::kNone) return kNoFile;
  if (!final_path.empty()) path_ = final_path;
  // Opened for writing and deleting, as the replacement will, neither
  // created nor cut: the existing file must be writable and removable (not
  // read-only, not held by another program that keeps others from deleting
  // it), but stays as it is, and so do other programs' handles to it.
  HANDLE writable =
      ::CreateFileW(path_.c_str(), GENERIC_WRITE | DELETE, kShareAll, nullptr,
                    OPEN_EXISTING, 0, nullptr);
  if (writable == INVALID_HANDLE_VALUE) {
    return Refuse(OutputRefusal::kCannotWrite, LastErrorNumber());
  }
  FileIdentity opened;
  bool same = IdentifyOpenFile(ToNativeFile(writable), &opened) &&
              SameFile(opened, existing);
  ::CloseHandle(writable);
  if (!same) return Refuse(OutputRefusal::kChanged, 0);
  replaces_ = true;
  checked_ = existing;
  kept_attributes_ =
      attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  return CreateTemporary();
}

NativeFile WindowsOutputFile::OpenInPlace(const FileIdentity& input) {
  HANDLE handle = ::CreateFileW(path_.c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return Refuse(OutputRefusal::kCannotWrite, LastErrorNumber());
  }
  FileIdentity opened;
  if (!IdentifyOpenFile(ToNativeFile(handle), &opened) ||
      opened.kind != FileKind::kOther) {
    ::CloseHandle(handle);
    return Refuse(SameFile(opened, input) ? OutputRefusal::kInput
                                          : OutputRefusal::kChanged,
                  0);
  }
  return ToNativeFile(handle);
}

NativeFile WindowsOutputFile::CreateTemporary() {
  std::size_t folder = path_.rfind(L'\\') + 1;
  std::wstring name = path_.substr(0, folder);
  name.resize(folder + kMaxNameLength + 1);
  std::lock_guard locked(temporary_lock);
  HANDLE handle = INVALID_HANDLE_VALUE;
  bool no_place = false;
  int error = CreateTemporaryFile(
      std::wstring_view(path_).substr(folder),
      std::span<wchar_t>(name).subspan(folder), [&] {
        // Deletable while open, for the console's handler; readable by
        // others meanwhile, as on Linux.
        handle = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) return 0;
        DWORD code = ::GetLastError();
        if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) {
          return EEXIST;
        }
        no_place = NoSuchPlace(code);
        return ErrorNumber(code);
      });
  if (error != 0) {
    return Refuse(
        no_place ? OutputRefusal::kCannotCreate : OutputRefusal::kNoTemporary,
        error);
  }
  name.resize(name.find(L'\0', folder));
  if (!::DuplicateHandle(::GetCurrentProcess(), handle, ::GetCurrentProcess(),
                         &flush_handle_, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    error = LastErrorNumber();
    ::CloseHandle(handle);
    ::DeleteFileW(name.c_str());
    return Refuse(OutputRefusal::kNoTemporary, error);
  }
  temporary_ = name;
  has_temporary_ = true;
  SetPendingTemporary(temporary_.c_str());
  return ToNativeFile(handle);
}

DWORD WindowsOutputFile::RemoveTemporary() {
  std::lock_guard locked(temporary_lock);
  if (flush_handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(flush_handle_);
  flush_handle_ = INVALID_HANDLE_VALUE;
  SystemReplacementCalls calls(path_.c_str(), temporary_.c_str(), checked_);
  DWORD code = RemoveTemporaryFile(calls);
  has_temporary_ = false;
  SetPendingTemporary(nullptr);
  return code;
}

// The data go to the disk before the file takes the output's name, so that
// a crash cannot leave the name to a file whose data never got there.
bool WindowsOutputFile::Commit(int* error) {
  if (!has_temporary_) return true;
  std::lock_guard locked(temporary_lock);
  DWORD code = ::FlushFileBuffers(flush_handle_) ? 0 : ::GetLastError();
  if (!::CloseHandle(flush_handle_) && code == 0) code = ::GetLastError();
  flush_handle_ = INVALID_HANDLE_VALUE;
  SystemReplacementCalls calls(path_.c_str(), temporary_.c_str(), checked_);
  Placement placement;
  if (code == 0) {
    placement = PutInPlace(replaces_, calls);
  } else {
    placement.error = code;
    placement.temporary_left = RemoveTemporaryFile(calls) != 0;
  }
  has_temporary_ = false;
  SetPendingTemporary(nullptr);
  if (placement.error == 0) {
    SetOutputInPlace();
    // Not every ReplaceFileW keeps them (Wine's does not).
    DWORD now = ::GetFileAttributesW(path_.c_str());
    if (now != INVALID_FILE_ATTRIBUTES &&
        (now & kept_attributes_) != kept_attributes_) {
      ::SetFileAttributesW(path_.c_str(), now | kept_attributes_);
    }
    return true;
  }
  *error = ErrorNumber(placement.error);
  if (placement.temporary_left) left_temporary_ = ShownPath(temporary_);
  stranger_ = placement.stranger;
  // With another file at the name, the kept conversion is only named.
  conversion_kept_ = placement.old_output_gone && !stranger_;
  return false;
}

std::unique_ptr<OutputFile> NewOutputFile() {
  return std::make_unique<WindowsOutputFile>();
}

// bcrypt.dll is loaded from System32 alone, when it is first needed: a file
// of that name beside the program (a Downloads folder) is never taken for
// it, as it could be were it imported by name.
bool SystemRandomBytes(std::span<unsigned char> bytes) {
  using GenRandomCall =
      NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE, PUCHAR, ULONG, ULONG);
  static const GenRandomCall gen_random = [] {
    HMODULE bcrypt =
        ::LoadLibraryExW(L"bcrypt.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return reinterpret_cast<GenRandomCall>(reinterpret_cast<void (*)()>(
        bcrypt == nullptr ? nullptr
                          : ::GetProcAddress(bcrypt, "BCryptGenRandom")));
  }();
  return gen_random != nullptr &&
         BCRYPT_SUCCESS(gen_random(nullptr, bytes.data(),
                                   static_cast<ULONG>(bytes.size()),
                                   BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

int LastFileError() { return LastErrorNumber(); }

std::uint64_t FallbackSeed() {
  return ::GetTickCount64() ^ (std::uint64_t{::GetCurrentProcessId()} << 16);
}

}  // namespace rcpcnv
