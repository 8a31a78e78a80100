/*
 * Answers for the standard streams from file descriptors, the environment and a terminal escape
 * sequence, leaving the judgement of a locale name to LocaleIsUtf8.
 */
#include "platform/standard_streams.h"

#include <unistd.h>

#include <cstdlib>
#include <initializer_list>
#include <string_view>

namespace rcpcnv {

NativeFile StandardOutputFile() { return STDOUT_FILENO; }
NativeFile StandardErrorFile() { return STDERR_FILENO; }

bool IsTerminal(NativeFile file) { return ::isatty(file) == 1; }

bool TerminalReadsUtf8() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    // An empty variable counts as unset, so the next one decides.
    if (value == nullptr || *value == '\0') continue;
    return LocaleIsUtf8(value);
  }
  return false;
}

void ClearScreen(NativeFile, BufferedWriter& console) {
  console.Append("\x1b[H\x1b[2J");
}

}  // namespace rcpcnv
