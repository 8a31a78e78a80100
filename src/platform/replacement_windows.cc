#include "platform/replacement_windows.h"

#include <windows.h>

#include "platform/wide_text_windows.h"

namespace rcpcnv {
namespace {

// The NT status of a file deleted while another program holds it open,
// which the Win32 calls report as ERROR_ACCESS_DENIED.
constexpr LONG kStatusDeletePending = static_cast<LONG>(0xC0000056);

// The thread's last error, with ERROR_DELETE_PENDING in place of the
// ERROR_ACCESS_DENIED that stands for it. ntdll, which every process has
// loaded, tells the status behind the error.
DWORD LastFileError() {
  DWORD code = ::GetLastError();
  if (code != ERROR_ACCESS_DENIED) return code;
  using LastStatusCall = LONG(WINAPI*)();
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  auto last_status =
      reinterpret_cast<LastStatusCall>(reinterpret_cast<void (*)()>(
          ntdll == nullptr ? nullptr
                           : ::GetProcAddress(ntdll, "RtlGetLastNtStatus")));
  if (last_status != nullptr && last_status() == kStatusDeletePending) {
    return ERROR_DELETE_PENDING;
  }
  return code;
}

DWORD Outcome(BOOL succeeded) { return succeeded ? 0 : LastFileError(); }

// Runs `step` until it succeeds, fails for good, or has used up the tries.
template <typename Step>
DWORD TryWhileBusy(ReplacementCalls& calls, Step step) {
  DWORD code = step();
  for (int retry = 0; code != 0 && IsBusy(code) && retry < kBusyRetries;
       ++retry) {
    calls.Wait();
    code = step();
  }
  return code;
}

}  // namespace

bool IsBusy(DWORD code) {
  return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION ||
         code == ERROR_DELETE_PENDING ||
         code == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

Placement PutInPlace(bool replaces, ReplacementCalls& calls) {
  Placement placement;
  DWORD code = ERROR_FILE_NOT_FOUND;
  // ReplaceFileW replaces whatever has the name: what has it is looked at
  // first, as close to the replacement as the system lets it be.
  NameHolds now = replaces ? calls.Look() : NameHolds::kNothing;
  if (now == NameHolds::kOther) {
    placement.error = ERROR_FILE_EXISTS;
    placement.stranger = true;
    placement.temporary_left = RemoveTemporaryFile(calls) != 0;
    return placement;
  }
  if (now == NameHolds::kChecked) {
    code = TryWhileBusy(calls, [&] { return calls.Replace(); });
  }
  if (code == 0) return placement;
  // Given no backup name, ReplaceFileW says with these that the old output
  // has lost its name: the temporary file is all that is left of either.
  placement.old_output_gone =
      replaces && (code == ERROR_UNABLE_TO_MOVE_REPLACEMENT ||
                   code == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2);
  // The old output gone meanwhile, or gone and the new one not moved in:
  // the new one takes the free name.
  if (code == ERROR_FILE_NOT_FOUND || placement.old_output_gone) {
    code = TryWhileBusy(calls, [&] { return calls.Move(); });
    if (code == 0) return Placement{};
    placement.stranger =
        code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS;
  }
  placement.error = code;
  placement.temporary_left =
      placement.old_output_gone || RemoveTemporaryFile(calls) != 0;
  return placement;
}

DWORD RemoveTemporaryFile(ReplacementCalls& calls) {
  DWORD code = TryWhileBusy(calls, [&] { return calls.Remove(); });
  return code == ERROR_FILE_NOT_FOUND ? 0 : code;
}

// The old file's attributes, security, creation time and short name go to
// the new one.
DWORD SystemReplacementCalls::Replace() {
  return Outcome(
      ::ReplaceFileW(output_, temporary_, nullptr, 0, nullptr, nullptr));
}

NameHolds SystemReplacementCalls::Look() {
  HANDLE found = ::CreateFileW(
      output_, FILE_READ_ATTRIBUTES,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
      nullptr);
  if (found == INVALID_HANDLE_VALUE) {
    DWORD code = ::GetLastError();
    return code == ERROR_FILE_NOT_FOUND ? NameHolds::kNothing
                                        : NameHolds::kOther;
  }
  FileIdentity now;
  bool same =
      IdentifyOpenFile(ToNativeFile(found), &now) && SameFile(now, checked_);
  ::CloseHandle(found);
  return same ? NameHolds::kChecked : NameHolds::kOther;
}

// Without MOVEFILE_REPLACE_EXISTING: a file that took the name meanwhile
// keeps it. MOVEFILE_WRITE_THROUGH returns only once the move itself is on
// the disk; the file's data were flushed before.
DWORD SystemReplacementCalls::Move() {
  return Outcome(::MoveFileExW(temporary_, output_, MOVEFILE_WRITE_THROUGH));
}

DWORD SystemReplacementCalls::Remove() {
  return Outcome(::DeleteFileW(temporary_));
}

void SystemReplacementCalls::Wait() { ::Sleep(kBusyPauseMilliseconds); }

}  // namespace rcpcnv
