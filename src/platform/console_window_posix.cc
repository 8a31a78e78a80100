#include "platform/console_window.h"

namespace rcpcnv {

// A terminal belongs to the shell or the program that started the run, and
// stays open after it.
bool RunsInOwnConsoleWindow() { return false; }
void WaitForKeyBeforeClosing(std::string_view) {}

}  // namespace rcpcnv
