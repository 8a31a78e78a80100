#include "run_program.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace rcpcnv::testing {
namespace fs = std::filesystem;

ProgramTest::ProgramTest() {
  std::string templ = (fs::temp_directory_path() / "rcpcnv-e2e-XXXXXX");
  char* made = ::mkdtemp(templ.data());
  EXPECT_NE(made, nullptr);
  dir_ = templ;
}

ProgramTest::~ProgramTest() {
  std::error_code ignored;
  fs::permissions(dir_, fs::perms::owner_all, ignored);
  fs::remove_all(dir_, ignored);
}

RunResult ProgramTest::Run(const std::vector<std::string>& args,
                           RunOptions options) {
  return Finish(Start(args, options));
}

pid_t ProgramTest::Start(const std::vector<std::string>& args,
                         RunOptions options) {
  std::string out_path = dir_ / ".stdout";
  std::string err_path = dir_ / ".stderr";
  pid_t pid = ::fork();
  if (pid == 0) {
    // The program starts as from a shell, whatever the test process ignores.
    ::signal(SIGPIPE, SIG_DFL);
    if (::chdir(dir_.c_str()) != 0) ::_exit(127);
    int out = -1;
    if (options.stdout_to == Stdout::kCapture) {
      out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    } else if (options.stdout_to == Stdout::kDevFull) {
      out = ::open("/dev/full", O_WRONLY);
    } else if (options.stdout_to == Stdout::kBrokenPipe) {
      int ends[2];
      if (::pipe(ends) != 0) ::_exit(127);
      ::close(ends[0]);
      out = ends[1];
    }
    if (out >= 0) {
      ::dup2(out, STDOUT_FILENO);
      ::close(out);
    } else {
      ::close(STDOUT_FILENO);
    }
    int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(err, STDERR_FILENO);
    ::close(err);
    if (options.close_stderr) ::close(STDERR_FILENO);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(RCPCNV_BINARY));
    for (const std::string& arg : args) {
      argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    ::execv(RCPCNV_BINARY, argv.data());
    ::_exit(127);
  }
  EXPECT_GT(pid, 0);
  return pid;
}

RunResult ProgramTest::Finish(pid_t pid) {
  std::string out_path = dir_ / ".stdout";
  std::string err_path = dir_ / ".stderr";
  RunResult result;
  int wait_status = 0;
  EXPECT_EQ(::waitpid(pid, &wait_status, 0), pid);
  if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
  if (Exists(".stdout")) result.out = ReadFile(".stdout");
  result.err = ReadFile(".stderr");
  fs::remove(out_path);
  fs::remove(err_path);
  return result;
}

void ProgramTest::WriteFile(const std::string& name,
                            const std::string& bytes) const {
  std::ofstream file(Path(name), std::ios::binary);
  file << bytes;
  ASSERT_TRUE(file.good());
}

std::string ProgramTest::ReadFile(const std::string& name) const {
  std::ifstream file(Path(name), std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

bool ProgramTest::Exists(const std::string& name) const {
  return fs::exists(fs::symlink_status(Path(name)));
}

std::string Banner() {
  return "\r\n"
         "MKC to DK File Conversion Utility - v1.1\r\n"
         "     Copyright (c) 2026 the RCPCNV authors. Free to use and "
         "share.\r\n"
         "\r\n";
}

std::string ConvertingConsole(const std::string& in, const std::string& out) {
  return Banner() + "Converting " + in + " -----> " + out + "\r\n\r\n";
}

}  // namespace rcpcnv::testing
