#include "platform/standard_streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string_view>

#include "platform/file_identity_linux.h"

namespace rcpcnv {
namespace {

// The regular file that `fd` or `name` leads to; false for anything else.
bool RegularFile(int fd, FileIdentity* identity) {
  return IdentifyOpenFile(fd, identity) && S_ISREG(identity->info.st_mode);
}
bool RegularFile(const char* name, FileIdentity* identity) {
  return IdentifyNamedFile(name, identity) && S_ISREG(identity->info.st_mode);
}

// Whether the regular file that the stream `fd` writes into, which `info`
// describes, begins like an MKC export. A stream opened for writing alone,
// as a shell opens it, is opened again for reading through /proc. Where the
// user may not read it, *unreadable is set for one of the user's own that is
// not empty: it could be an export, the input itself seen through a file
// system that shows it write-only. Another user's file was opened for the
// run by one who may (sudo, a service manager writing a log); without /proc
// nothing is known. Either is taken for none.
bool StreamBeginsLikeMkcExport(int fd, const struct stat& info,
                               bool* unreadable) {
  if (OpenFileBeginsLikeMkcExport(fd)) return true;
  char path[32];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  int reader = ::open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (reader < 0) {
    *unreadable =
        errno == EACCES && info.st_size != 0 && info.st_uid == ::geteuid();
    return *unreadable;
  }
  struct stat opened;
  bool begins = ::fstat(reader, &opened) == 0 && opened.st_dev == info.st_dev &&
                opened.st_ino == info.st_ino &&
                OpenFileBeginsLikeMkcExport(reader);
  ::close(reader);
  return begins;
}

}  // namespace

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

StreamOnFile FindStreamOnRunFiles(const char* input_name,
                                  const char* output_name) {
  FileIdentity input;
  FileIdentity output;
  bool has_input = RegularFile(input_name, &input);
  bool has_output = RegularFile(output_name, &output);
  StreamOnFile found;
  for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    FileIdentity stream;
    if (!RegularFile(fd, &stream)) continue;
    bool on_input = has_input && MayBeOneFile(stream, input);
    bool on_output = has_output && MayBeOneFile(stream, output);
    bool unreadable = false;
    bool on_export = !on_input && !on_output &&
                     StreamBeginsLikeMkcExport(fd, stream.info, &unreadable);
    if (!on_input && !on_output && !on_export) continue;
    if (fd == STDERR_FILENO) found.error_on_file = true;
    if (!found.stream.empty()) continue;
    found.stream = fd == STDOUT_FILENO ? kStandardOutput : kStandardError;
    found.on_export = on_export;
    found.unreadable = unreadable;
    if (on_export) continue;
    found.file = on_input ? "input" : "output";
    found.name = on_input ? input_name : output_name;
  }
  return found;
}

}  // namespace rcpcnv
