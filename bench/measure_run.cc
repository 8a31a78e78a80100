// measure_run: runs one command and reports its wall time and peak memory.
//
//   measure_run [--stdout FILE] -- PROGRAM [ARGUMENT...]
//
// Prints one line, "<wall seconds> <peak resident KiB>", once the command has
// ended. With --stdout the command's standard output goes to FILE (created or
// emptied), which is how `cat in > copy` is timed without a shell in between.
// The peak is the kernel's own count for the child (ru_maxrss from wait4), so
// no package such as GNU time is needed. Exits with the command's status, or
// 127 when it cannot be started.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

constexpr int kCannotStart = 127;

void Usage() {
  std::fputs("usage: measure_run [--stdout FILE] -- PROGRAM [ARGUMENT...]\n",
             stderr);
}

// In the child: redirects standard output if asked and starts the program.
[[noreturn]] void StartChild(const char* stdout_file, char** command) {
  if (stdout_file != nullptr) {
    int fd = ::open(stdout_file, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0) {
      std::perror(stdout_file);
      ::_exit(kCannotStart);
    }
    ::close(fd);
  }
  ::execvp(command[0], command);
  std::perror(command[0]);
  ::_exit(kCannotStart);
}

}  // namespace

int main(int argc, char** argv) {
  const char* stdout_file = nullptr;
  int i = 1;
  if (i + 1 < argc && std::string_view(argv[i]) == "--stdout") {
    stdout_file = argv[i + 1];
    i += 2;
  }
  if (i >= argc || std::string_view(argv[i]) != "--" || i + 1 >= argc) {
    Usage();
    return 2;
  }
  char** command = argv + i + 1;

  auto start = std::chrono::steady_clock::now();
  pid_t child = ::fork();
  if (child < 0) {
    std::perror("fork");
    return kCannotStart;
  }
  if (child == 0) StartChild(stdout_file, command);

  int status = 0;
  struct rusage usage;
  while (::wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      std::perror("wait4");
      return kCannotStart;
    }
  }
  std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
  std::printf("%.6f %ld\n", wall.count(), usage.ru_maxrss);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  std::fprintf(stderr, "measure_run: %s ended by signal %d\n", command[0],
               WTERMSIG(status));
  return 128 + WTERMSIG(status);
}
