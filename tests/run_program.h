// Running the built rcpcnv as a user would, in a temporary folder of its
// own, and capturing what it wrote.

#ifndef RCPCNV_TESTS_RUN_PROGRAM_H_
#define RCPCNV_TESTS_RUN_PROGRAM_H_

#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace rcpcnv::testing {

// Where the program's standard output goes: a file that is read back
// afterwards, /dev/full, nowhere (closed), or a pipe whose reading end is
// already closed.
enum class Stdout { kCapture, kDevFull, kClosed, kBrokenPipe };

struct RunOptions {
  Stdout stdout_to = Stdout::kCapture;
  bool close_stderr = false;
};

struct RunResult {
  int status = -1;  // exit status; -1 when killed by a signal
  std::string out;  // standard output (the progress stream)
  std::string err;  // standard error (the console)
};

// A test whose working folder is a new temporary folder, removed at the end.
class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest();
  ~ProgramTest() override;

  // Runs rcpcnv with `args` (without the program name) in the folder.
  RunResult Run(const std::vector<std::string>& args, RunOptions options = {});

  // Run in two halves, for tests that act while the program runs: Start
  // returns the running program's process id, Finish waits for it.
  pid_t Start(const std::vector<std::string>& args, RunOptions options = {});
  RunResult Finish(pid_t pid);

  std::filesystem::path Path(const std::string& name) const {
    return dir_ / name;
  }
  void WriteFile(const std::string& name, const std::string& bytes) const;
  std::string ReadFile(const std::string& name) const;
  bool Exists(const std::string& name) const;

  std::filesystem::path dir_;
};

// The four banner lines every run begins with on the console.
std::string Banner();

// The console text of a run that converts `in` into `out`.
std::string ConvertingConsole(const std::string& in, const std::string& out);

}  // namespace rcpcnv::testing

#endif  // RCPCNV_TESTS_RUN_PROGRAM_H_
