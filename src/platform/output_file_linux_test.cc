#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/output_file.h"
#include "platform/process.h"

namespace rcpcnv {
namespace {

volatile bool keep_recursing = true;

// Calls itself until the stack is used up.
[[gnu::noinline]] int UseUpTheStack(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  if (!keep_recursing) return frame[0];
  return UseUpTheStack(depth + 1) + frame[0];
}

// A stack overflow while the temporary file is there, a SIGSEGV with no room
// left on the stack, still removes the file, and the run ends on SIGSEGV as
// it would have: the cleanup handler has a stack of its own.
TEST(OutputFileTest, StackOverflowRemovesTheTemporaryFile) {
  char pattern[] = "/tmp/rcpcnv-output-file.XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::filesystem::path folder = pattern;
  const std::string output = (folder / "out.dkf").string();
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // No core file, and a stack used up soon.
    const struct rlimit no_core = {0, 0};
    const struct rlimit small_stack = {256 * 1024, 256 * 1024};
    ::setrlimit(RLIMIT_CORE, &no_core);
    int argc = 0;
    const char* const* argv = nullptr;
    std::string_view failed_file;
    int error = 0;
    if (!PrepareProcess(&argc, &argv, &failed_file, &error)) ::_exit(2);
    const std::unique_ptr<OutputFile> made = NewOutputFile();
    OutputFile& file = *made;
    int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (input < 0 || file.Open(output.c_str(), input, nullptr) < 0) ::_exit(3);
    ::setrlimit(RLIMIT_STACK, &small_stack);
    ::_exit(UseUpTheStack(0) == 0 ? 4 : 5);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status)) << "status " << WEXITSTATUS(status);
  if (WIFSIGNALED(status)) {
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  }
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    left.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(left, std::vector<std::string>{});
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace rcpcnv
