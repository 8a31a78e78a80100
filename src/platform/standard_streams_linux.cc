#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <initializer_list>
#include <string_view>

#include "platform/standard_streams.h"

namespace rcpcnv {

NativeFile StandardOutputFile() { return STDOUT_FILENO; }
NativeFile StandardErrorFile() { return STDERR_FILENO; }

bool IsTerminal(NativeFile file) { return ::isatty(file) == 1; }

bool TerminalReadsUtf8() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    // The character set follows the dot: "en_GB.UTF-8", "de_DE.utf8@euro".
    std::string_view locale = value;
    std::size_t dot = locale.find('.');
    if (dot == std::string_view::npos) return false;
    std::string_view charset = locale.substr(dot + 1);
    charset = charset.substr(0, charset.find('@'));
    return charset == "UTF-8" || charset == "utf-8" || charset == "UTF8" ||
           charset == "utf8";
  }
  return false;
}

std::string_view ClearScreenText(NativeFile) { return "\x1b[H\x1b[2J"; }

bool HoldClosedStandardDescriptors(int* error) {
  // open() hands out the lowest free number, so filling them in order
  // gives each closed one its own /dev/null.
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int held = ::open("/dev/null", O_RDONLY);
    if (held == fd) continue;
    *error = held < 0 ? errno : EBADF;
    if (held >= 0) ::close(held);
    return false;
  }
  return true;
}

}  // namespace rcpcnv
