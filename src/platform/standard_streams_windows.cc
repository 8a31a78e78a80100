#include "platform/standard_streams.h"

#include <windows.h>

#include "platform/wide_text_windows.h"

namespace rcpcnv {

NativeFile StandardOutputFile() {
  return ToNativeFile(::GetStdHandle(STD_OUTPUT_HANDLE));
}
NativeFile StandardErrorFile() {
  return ToNativeFile(::GetStdHandle(STD_ERROR_HANDLE));
}

bool IsTerminal(NativeFile file) {
  DWORD mode = 0;
  // GetConsoleMode succeeds only on console handles, so NUL, though a character device, does not
  // count as a terminal.
  return file != kNoFile && ::GetConsoleMode(ToHandle(file), &mode) != 0;
}

bool TerminalReadsUtf8() { return true; }

// The console is cleared through its own calls, which every Windows console
// knows (escape sequences need a mode that older ones lack): no text is left
// for the writer.
void ClearScreen(NativeFile terminal, BufferedWriter&) {
  HANDLE console = ToHandle(terminal);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!::GetConsoleScreenBufferInfo(console, &info)) return;
  DWORD cells =
      static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  COORD top_left = {0, 0};
  DWORD done = 0;
  ::FillConsoleOutputCharacterW(console, L' ', cells, top_left, &done);
  ::FillConsoleOutputAttribute(console, info.wAttributes, cells, top_left,
                               &done);
  ::SetConsoleCursorPosition(console, top_left);
}

}  // namespace rcpcnv
