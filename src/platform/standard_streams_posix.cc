/*
 * Tells where descriptors 1 and 2 lead and keeps numbers 0 to 2 occupied.
 * HoldClosedStandardDescriptors has to run before the program opens files of its own, as one of
 * those could otherwise already sit on a closed number. FindStreamOnRunFiles compares file
 * identities, not names.
 */
#include "platform/standard_streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_identity_posix.h"

namespace rcpcnv {
namespace {

// The regular file that `fd` or `name` leads to; false for anything else.
bool RegularFile(int fd, FileIdentity* identity) {
  return IdentifyOpenFile(fd, identity) && S_ISREG(identity->info.st_mode);
}
bool RegularFile(const char* name, FileIdentity* identity) {
  return IdentifyNamedFile(name, identity) && S_ISREG(identity->info.st_mode);
}

}  // namespace

NativeFile StandardOutputFile() { return STDOUT_FILENO; }
NativeFile StandardErrorFile() { return STDERR_FILENO; }

bool IsTerminal(NativeFile file) { return ::isatty(file) == 1; }

std::string_view ClearScreenText(NativeFile) { return "\x1b[H\x1b[2J"; }

bool HoldClosedStandardDescriptors(int* error) {
  // open() hands out the lowest free number, so filling them in order
  // gives each closed one its own /dev/null.
  for (int fd = 0; fd <= 2; ++fd) {
    // Only EBADF marks a free number. With 0 and 2 closed, the first open() returns 0, 1 is
    // skipped, and the next returns 2.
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
    bool on_input = has_input && SameFile(stream, input);
    bool on_output = has_output && SameFile(stream, output);
    if (!on_input && !on_output) continue;
    // Recorded before the test below, so that it is set even when standard output was found first.
    if (fd == STDERR_FILENO) found.error_on_file = true;
    if (!found.stream.empty()) continue;
    found.stream = fd == STDOUT_FILENO ? kStandardOutput : kStandardError;
    // When both names lead to the same file, it is reported as the input.
    found.file = on_input ? "input" : "output";
    found.name = on_input ? input_name : output_name;
  }
  return found;
}

}  // namespace rcpcnv
