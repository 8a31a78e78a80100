#include "platform/replacement_windows.h"

#include <windows.h>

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
  if (replaces) code = TryWhileBusy(calls, [&] { return calls.Replace(); });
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

// MOVEFILE_WRITE_THROUGH returns only once the move itself is on the disk;
// the file's data were flushed before.
DWORD SystemReplacementCalls::Move() {
  return Outcome(::MoveFileExW(
      temporary_, output_, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
}

DWORD SystemReplacementCalls::Remove() {
  return Outcome(::DeleteFileW(temporary_));
}

void SystemReplacementCalls::Wait() { ::Sleep(kBusyPauseMilliseconds); }

}  // namespace rcpcnv
