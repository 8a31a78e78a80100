#include "platform/console_window.h"

#include <windows.h>

#include <array>
#include <initializer_list>
#include <string>

namespace rcpcnv {
namespace {

bool IsConsole(HANDLE handle, DWORD* mode) {
  return ::GetConsoleMode(handle, mode) != 0;
}

// Shift, Ctrl, Alt and the lock keys alone do not count as the key: one of
// them is often held to switch to the window.
bool IsModifier(WORD key) {
  switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
      return true;
    default:
      return false;
  }
}

}  // namespace

// A console of its own has this program alone in its process list; one
// started from a shell has the shell too.
bool RunsInOwnConsoleWindow() {
  std::array<DWORD, 2> processes;
  if (::GetConsoleProcessList(processes.data(),
                              static_cast<DWORD>(processes.size())) != 1) {
    return false;
  }
  DWORD mode = 0;
  for (DWORD stream : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    if (!IsConsole(::GetStdHandle(stream), &mode)) return false;
  }
  return true;
}

void WaitForKeyBeforeClosing(std::string_view notice) {
  HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  DWORD input_mode = 0;
  if (!IsConsole(input, &input_mode)) return;
  // The notice is plain ASCII.
  std::wstring line(notice.begin(), notice.end());
  line += L"\r\n";
  DWORD written = 0;
  if (!::WriteConsoleW(::GetStdHandle(STD_ERROR_HANDLE), line.data(),
                       static_cast<DWORD>(line.size()), &written, nullptr)) {
    return;
  }
  // Keys pressed during the run are not the answer. Ctrl-C comes as a key
  // too, so that it closes the window without changing the run's status.
  ::FlushConsoleInputBuffer(input);
  ::SetConsoleMode(
      input,
      input_mode & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT |
                                       ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT));
  for (;;) {
    INPUT_RECORD event;
    DWORD count = 0;
    if (!::ReadConsoleInputW(input, &event, 1, &count) || count == 0) break;
    if (event.EventType == KEY_EVENT && event.Event.KeyEvent.bKeyDown &&
        !IsModifier(event.Event.KeyEvent.wVirtualKeyCode)) {
      break;
    }
  }
  ::SetConsoleMode(input, input_mode);
}

}  // namespace rcpcnv
