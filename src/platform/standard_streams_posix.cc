#include "platform/standard_streams.h"

#include <unistd.h>

#include <cstdlib>
#include <initializer_list>
#include <string_view>

namespace rcpcnv {

NativeFile StandardOutputFile() { return STDOUT_FILENO; }
NativeFile StandardErrorFile() { return STDERR_FILENO; }

bool IsTerminal(NativeFile file) { return ::isatty(file) == 1; }

// The longest character set name taken ("UTF-8"), and one byte for the '@'
// or the end after it: no more of a locale name can make it one.
constexpr std::size_t kCharsetBytesRead = 6;

bool TerminalReadsUtf8() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    // The character set follows the dot: "en_GB.UTF-8", "de_DE.utf8@euro".
    std::string_view locale = value;
    std::size_t dot = locale.find('.');
    if (dot == std::string_view::npos) return false;
    std::string_view charset = locale.substr(dot + 1, kCharsetBytesRead);
    charset = charset.substr(0, charset.find('@'));
    return charset == "UTF-8" || charset == "utf-8" || charset == "UTF8" ||
           charset == "utf8";
  }
  return false;
}

void ClearScreen(NativeFile, BufferedWriter& console) {
  console.Append("\x1b[H\x1b[2J");
}

}  // namespace rcpcnv
