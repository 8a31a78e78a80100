#include "platform/process.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/process_windows.h"
#include "platform/wide_text_windows.h"

namespace rcpcnv {
namespace {

// The temporary file that the console's handler must remove, and whether
// the run has given it the output's name. The handler runs in a thread of
// its own; the lock keeps it out while the file is made, renamed or removed.
SRWLOCK handler_lock = SRWLOCK_INIT;
const wchar_t* pending_temporary = nullptr;
bool output_in_place = false;

// Ctrl-C, Ctrl-Break, the console window closed, logoff, shutdown. The
// temporary file goes, and the run ends at once with the status Windows
// gives a program that Ctrl-C ends, as a signal ends it on Linux: the
// system's own handler would end it too, but not everywhere with that
// status, and returning lets the run write on meanwhile. Once the output is
// in place the run has done its work, and the event is let go for it to
// end as it would.
BOOL WINAPI RemovePendingTemporary(DWORD) {
  std::lock_guard locked(temporary_lock);
  if (output_in_place) return TRUE;
  if (pending_temporary != nullptr) ::DeleteFileW(pending_temporary);
  ::TerminateProcess(::GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
  return TRUE;
}

// The C library's arguments are in the ANSI code page, where a name in
// another script turns into question marks; the wide command line holds it
// as typed.
void UseUtf8Arguments(int* argc, const char* const** argv) {
  static std::vector<std::string> texts;
  static std::vector<const char*> pointers;
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return;
  for (int i = 0; i < count; ++i) texts.push_back(Narrow(wide[i]));
  ::LocalFree(wide);
  for (const std::string& text : texts) pointers.push_back(text.c_str());
  pointers.push_back(nullptr);
  *argc = count;
  *argv = pointers.data();
}

}  // namespace

TemporaryLock temporary_lock;
void TemporaryLock::lock() { ::AcquireSRWLockExclusive(&handler_lock); }
void TemporaryLock::unlock() { ::ReleaseSRWLockExclusive(&handler_lock); }
void SetPendingTemporary(const wchar_t* name) { pending_temporary = name; }
void SetOutputInPlace() { output_in_place = true; }

bool PrepareProcess(int* argc, const char* const** argv, std::string_view*,
                    int*) {
  UseUtf8Arguments(argc, argv);
  ::SetConsoleCtrlHandler(RemovePendingTemporary, TRUE);
  return true;
}

}  // namespace rcpcnv
