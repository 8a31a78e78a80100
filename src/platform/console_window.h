// The console window a run may have to itself: on Windows, a program started
// from Explorer (a double-click, a file dropped on it) gets a new window that
// closes as soon as the program ends.

#ifndef RCPCNV_PLATFORM_CONSOLE_WINDOW_H_
#define RCPCNV_PLATFORM_CONSOLE_WINDOW_H_

#include <string_view>

namespace rcpcnv {

// True when the run's console window is its own (no other program is
// attached to it) and standard input, output and error are all that
// console. False from Command Prompt, PowerShell or a batch file, with a
// stream redirected, and on POSIX systems, whose terminals stay open after
// the run. Asked at the start: another program may attach to the window
// later.
bool RunsInOwnConsoleWindow();

// Writes the line `notice` and a line end on the console and waits for a
// key, so that the user can read what the run wrote before the window
// goes. Only for a run in a window of its own.
void WaitForKeyBeforeClosing(std::string_view notice);

}  // namespace rcpcnv

#endif  // RCPCNV_PLATFORM_CONSOLE_WINDOW_H_
