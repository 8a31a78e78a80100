#include "platform/process.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/output_file.h"

namespace rcpcnv {
namespace {

constexpr std::string_view kNullDevice = "/dev/null";

// Returns false, with *error set, when /dev/null cannot be opened.
bool HoldClosedStandardDescriptors(int* error) {
  // open() hands out the lowest free number, so filling them in order
  // gives each closed one its own /dev/null.
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int held = ::open(kNullDevice.data(), O_RDONLY);
    if (held == fd) continue;
    *error = held < 0 ? errno : EBADF;
    if (held >= 0) ::close(held);
    return false;
  }
  return true;
}

}  // namespace

// The names are bytes to the system; passed on unchanged, each one opens the
// file it names whatever its encoding.
bool PrepareProcess(int*, const char* const**, std::string_view* failed_file,
                    int* error) {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  if (!HoldClosedStandardDescriptors(error)) {
    *failed_file = kNullDevice;
    return false;
  }
  RemoveTemporaryOnSignals();
  return true;
}

}  // namespace rcpcnv
