// Runs held between their checks and their rename while the test changes
// what they work on: names swapped, files moved to the output's name, the
// input cut short, the folder deleted, signals sent.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "output_texts.h"
#include "run_program.h"

namespace rcpcnv::testing {
namespace {

// A run held between its checks and its rename: its progress goes to a pipe
// that the test reads only once it has done its part, and there is far more
// of it than a pipe holds.
// The line of a run that found another file at the output's name.
std::string StrangerLine(const std::string& name) {
  return "rcpcnv: cannot replace " + name +
         ": another file took its name during the run; it is left as it is, "
         "and the conversion was removed\r\n";
}

class HeldRunTest : public ProgramTest {
 protected:
  // Starts the run and returns once its temporary file is there.
  pid_t StartHeld(const std::vector<std::string>& args,
                  RunOptions options = {
                      .stdout_to = Stdout::kNonBlockingPipe}) {
    pid_t pid = Start(args, options);
    for (int waited = 0; TemporaryFiles().empty() && waited < 10000; ++waited) {
      ::usleep(1000);
    }
    EXPECT_EQ(TemporaryFiles().size(), 1u);
    held_progress_ = stdout_pipe;
    return pid;
  }
  // Lets the held run go on to its end.
  RunResult Release(pid_t pid) {
    std::string progress;
    char chunk[65536];
    for (;;) {
      ssize_t n = ::read(held_progress_, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      progress.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(held_progress_);
    RunResult result = Finish(pid);
    result.out = progress;
    return result;
  }

 private:
  int held_progress_ = -1;  // the reading end of the held run's progress
};

// Names swapped while the run works redirect nothing: the rename goes into
// the folder that was checked, and replaces nothing but the file checked
// there: a link put in its place is left as it is, and so is the file it
// leads to.
TEST_F(HeldRunTest, NamesSwappedBeforeTheRenameRedirectNothing) {
  if (TestsWindowsProgram()) {
    GTEST_SKIP() << "a folder held open: Windows names the output's folder "
                    "by its path, and a folder swapped meanwhile fails the "
                    "replacement instead";
  }
  const std::string input = ManyRecipes(20000);
  WriteFile("in.txt", input);
  ASSERT_EQ(Run({"in.txt", "expected.dkf"}).status, 0);
  std::filesystem::create_directory(Path("sub"));
  WriteFile("sub/in.txt", kOldOutput);
  pid_t pid = StartHeld({"in.txt", "sub/in.txt"});
  // The output's folder becomes a link to the input's, and the output's
  // name in the folder that was checked a link to the input.
  std::filesystem::rename(Path("sub"), Path("held"));
  std::filesystem::create_symlink(".", Path("sub"));
  std::filesystem::remove(Path("held/in.txt"));
  std::filesystem::create_symlink("../in.txt", Path("held/in.txt"));
  RunResult result = Release(pid);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, ConvertingConsole("in.txt", "sub/in.txt") +
                            StrangerLine("sub/in.txt"));
  EXPECT_TRUE(ReadFile("in.txt") == input);
  EXPECT_TRUE(std::filesystem::is_symlink(Path("held/in.txt")));
  EXPECT_EQ(std::filesystem::read_symlink(Path("held/in.txt")), "../in.txt");
  EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
}

// A file that takes the output's name while the run works is never
// replaced: not at a name that was free (a file moved there, a link made),
// nor in place of the file that was checked (another one moved over it).
// The run ends with status 2, says so, and removes its conversion. Where
// the file system has no exchange or no-replace rename, the hard link that
// takes only a free name stands in; and where it has no hard links either,
// the last look just before the rename.
TEST_F(HeldRunTest, FileThatTakesTheNameDuringTheRunIsLeftAsItIs) {
  const std::string southern = ManyRecipes(3);
  WriteFile("in.txt", ManyRecipes(20000));
  WriteFile("SOUTHERN.TXT", southern);
  struct Case {
    const char* what;
    bool existing;  // the output is an import file at the start
    bool link;      // the stranger is a link to SOUTHERN.TXT, not moved
    std::vector<std::string> wrapper_calls;  // calls made to fail, EINVAL
  };
  const Case cases[] = {
      {.what = "moved to a free name",
       .existing = false,
       .link = false,
       .wrapper_calls = {}},
      {.what = "a link made at a free name",
       .existing = false,
       .link = true,
       .wrapper_calls = {}},
      {.what = "moved over the file checked",
       .existing = true,
       .link = false,
       .wrapper_calls = {}},
      {.what = "moved to a free name, no renameat2 flags",
       .existing = false,
       .link = false,
       .wrapper_calls = {"renameat2"}},
      {.what = "moved to a free name, no renameat2 flags nor hard links",
       .existing = false,
       .link = false,
       .wrapper_calls = {"renameat2", "linkat"}},
      {.what = "moved over the file checked, no renameat2 flags",
       .existing = true,
       .link = false,
       .wrapper_calls = {"renameat2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (TestsWindowsProgram() && (c.link || !c.wrapper_calls.empty())) {
      continue;
    }
    std::filesystem::remove(Path("NEW.TXT"));
    std::filesystem::remove(Path("moved.txt"));
    if (c.existing) WriteFile("NEW.TXT", kOldImportFile);
    WriteFile("moved.txt", southern);
    RunOptions options = {.stdout_to = Stdout::kNonBlockingPipe};
    if (!c.wrapper_calls.empty()) {
      std::string calls;
      for (const std::string& call : c.wrapper_calls) {
        calls += (calls.empty() ? "" : ",") + call;
      }
      // The leak check of a sanitized build cannot run under a tracer.
      const char* asan = std::getenv("ASAN_OPTIONS");
      options.wrapper = {"strace",
                         "-f",
                         "-o",
                         "/dev/null",
                         "-E",
                         std::string("ASAN_OPTIONS=") +
                             (asan != nullptr ? asan : "") + ":detect_leaks=0",
                         "-e",
                         "trace=" + calls,
                         "-e",
                         "inject=" + calls + ":error=EINVAL"};
    }
    pid_t pid = StartHeld({"in.txt", "NEW.TXT"}, options);
    if (c.link) {
      std::filesystem::create_symlink("SOUTHERN.TXT", Path("NEW.TXT"));
    } else {
      std::filesystem::rename(Path("moved.txt"), Path("NEW.TXT"));
    }
    RunResult result = Release(pid);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err,
              ConvertingConsole("in.txt", "NEW.TXT") + StrangerLine("NEW.TXT"));
    EXPECT_EQ(result.out.find("End of File!"), std::string::npos);
    EXPECT_EQ(std::filesystem::is_symlink(Path("NEW.TXT")), c.link);
    EXPECT_TRUE(ReadFile("NEW.TXT") == southern);
    EXPECT_TRUE(ReadFile("SOUTHERN.TXT") == southern);
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
  }
}

// An input cut short while it is read (saved over by another program) ends
// the run with status 2 before "End of File!", and whatever had the
// output's name keeps it: the recipes past the cut are not lost unsaid.
TEST_F(HeldRunTest, InputCutShortDuringTheRunIsAFailure) {
  for (bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "over an import file" : "a new output");
    std::filesystem::remove(Path("out.dkf"));
    if (existing) WriteFile("out.dkf", kOldImportFile);
    WriteFile("cut.txt", ManyRecipes(20000));
    pid_t pid = StartHeld({"cut.txt", "out.dkf"});
    std::filesystem::resize_file(Path("cut.txt"), 1000);
    RunResult result = Release(pid);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, ConvertingConsole("cut.txt", "out.dkf") +
                              "rcpcnv: cannot read cut.txt: it became shorter "
                              "during the run, so the conversion would miss "
                              "its last recipes\r\n");
    EXPECT_EQ(result.out.find("End of File!"), std::string::npos);
    EXPECT_EQ(Exists("out.dkf"), existing);
    if (existing) {
      EXPECT_EQ(ReadFile("out.dkf"), kOldImportFile);
    }
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
  }
}

// The output's folder deleted during the run takes the temporary file with
// it: the line says what failed, and names no file to delete.
TEST_F(HeldRunTest, FolderDeletedDuringTheRunLeavesNothingToName) {
  if (TestsWindowsProgram()) {
    GTEST_SKIP() << "a folder deleted while it is in use: Windows refuses";
  }
  WriteFile("in.txt", ManyRecipes(20000));
  std::filesystem::create_directory(Path("sub"));
  pid_t pid = StartHeld({"in.txt", "sub/out.dkf"});
  std::filesystem::remove_all(Path("sub"));
  RunResult result = Release(pid);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, ConvertingConsole("in.txt", "sub/out.dkf") +
                            "rcpcnv: cannot replace sub/out.dkf: No such file "
                            "or directory\r\n");
  EXPECT_FALSE(Exists("sub"));
}

// Two runs into one output at once: each writes a whole conversion of its
// own, and the one that takes the name first keeps it; the other ends with
// status 2 and takes nothing, whether the name was free at its start or
// held an import file.
TEST_F(HeldRunTest, TwoRunsIntoOneOutputLeaveOneWholeConversion) {
  WriteFile("in.txt", ManyRecipes(20000));
  WriteFile("other.txt", ManyRecipes(100));
  ASSERT_EQ(Run({"in.txt", "plain.dkf"}).status, 0);
  ASSERT_EQ(Run({"other.txt", "other.dkf"}).status, 0);
  for (bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "over an import file" : "a new output");
    std::filesystem::remove(Path("out.dkf"));
    if (existing) WriteFile("out.dkf", kOldImportFile);
    pid_t held = StartHeld({"in.txt", "out.dkf"});
    RunResult other = Run({"other.txt", "out.dkf"});
    EXPECT_EQ(other.status, 0);
    EXPECT_TRUE(ReadFile("out.dkf") == ReadFile("other.dkf"));
    RunResult result = Release(held);
    // (Its console is not told apart from the other run's.)
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(ReadFile("out.dkf") == ReadFile("other.dkf"));
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
  }
}

// A virus scanner or a sync tool that opens the finished new file without
// delete sharing, and lets it go after a second: waited out, the run
// converts. One that holds it beyond the run's few seconds of patience:
// the old output stays, status 2, and the new file, which cannot be
// removed either, is named for the user to delete.
TEST_F(HeldRunTest, WindowsScannerHoldingTheNewFileIsWaitedOutOrNamed) {
  if (!TestsWindowsProgram()) {
    GTEST_SKIP() << "a scanner's handle: the program under test is no "
                    "Windows one";
  }
  WriteFile("in.txt", ManyRecipes(20000));
  ASSERT_EQ(Run({"in.txt", "plain.dkf"}).status, 0);
  std::string windows_folder = "Z:" + dir_.string();
  std::replace(windows_folder.begin(), windows_folder.end(), '/', '\\');
  for (int held_ms : {1000, 9000}) {
    SCOPED_TRACE(held_ms);
    const bool waited_out = held_ms < 3000;
    std::filesystem::remove(Path("held"));
    WriteFile("out.dkf", kOldOutput);
    pid_t pid = StartHeld({"in.txt", "out.dkf"});
    ASSERT_EQ(TemporaryFiles().size(), 1u);
    const std::string temporary = TemporaryFiles()[0];
    pid_t holder = StartWindowsHolder({windows_folder + "\\" + temporary,
                                       windows_folder + "\\held",
                                       std::to_string(held_ms)});
    for (int waited = 0; !Exists("held") && waited < 30000; ++waited) {
      ::usleep(1000);
    }
    ASSERT_TRUE(Exists("held"));
    RunResult result = Release(pid);
    int holder_status = 0;
    EXPECT_EQ(::waitpid(holder, &holder_status, 0), holder);
    EXPECT_EQ(holder_status, 0);
    if (waited_out) {
      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(result.err, ConvertingConsole("in.txt", "out.dkf"));
      EXPECT_TRUE(ReadFile("out.dkf") == ReadFile("plain.dkf"));
      EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
    } else {
      EXPECT_EQ(result.status, 2);
      EXPECT_EQ(result.err,
                ConvertingConsole("in.txt", "out.dkf") +
                    "rcpcnv: cannot replace out.dkf: it is open in another "
                    "program; close it there and try again; the temporary "
                    "file " +
                    windows_folder + "\\" + temporary +
                    " cannot be removed either: delete it\r\n");
      EXPECT_EQ(ReadFile("out.dkf"), kOldOutput);
      EXPECT_TRUE(ReadFile(temporary) == ReadFile("plain.dkf"));
      std::filesystem::remove(Path(temporary));
    }
  }
}

// The first field of /proc/PID/`file`, or "" when it cannot be read.
std::string ProcField(pid_t pid, const char* file, int field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  std::string word;
  for (int at = 0; at <= field && (in >> word); ++at) {
  }
  return in ? word : "";
}

// Whether process `pid` is stopped by its tracer in a rename.
bool InRename(pid_t pid) {
  if (ProcField(pid, "stat", 2) != "t") return false;
  std::string call = ProcField(pid, "syscall", 0);
  return call == std::to_string(SYS_renameat2)
#ifdef SYS_renameat
         || call == std::to_string(SYS_renameat)
#endif
      ;
}

// A signal that arrives while the finished conversion takes the output's
// name: the output is then in place, and the run ends as it would have
// without the signal. strace holds the rename for a second, and the signal
// comes then.
TEST_F(HeldRunTest, SignalDuringTheRenameLetsTheFinishedRunEnd) {
  if (std::system("strace -o /dev/null true >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "strace is missing or may not trace here";
  }
  if (UnderEmulator()) {
    GTEST_SKIP() << "under an emulator, strace sees the emulator's calls";
  }
  WriteFile("in.txt", ManyRecipes(30));
  RunResult plain = Run({"in.txt", "expected.dkf"});
  ASSERT_EQ(plain.status, 0);
  WriteFile("out.dkf", kOldOutput);
  // The leak check of a sanitized build cannot run under a tracer.
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string leaks_unchecked = std::string("ASAN_OPTIONS=") +
                                      (asan != nullptr ? asan : "") +
                                      ":detect_leaks=0";
  pid_t tracer = Start(
      {"in.txt", "out.dkf"},
      {.wrapper = {"strace", "-f", "-o", "/dev/null", "--seccomp-bpf", "-E",
                   leaks_unchecked, "-e", "trace=renameat,renameat2", "-e",
                   "inject=renameat,renameat2:delay_enter=1000000"}});
  // The program is strace's one child; with only the renames traced, it
  // stops for strace only in the rename.
  pid_t program = 0;
  for (int waited = 0; waited < 10000; ++waited) {
    std::string child = ProcField(
        tracer, ("task/" + std::to_string(tracer) + "/children").c_str(), 0);
    if (!child.empty()) program = std::stoi(child);
    if (program != 0 && InRename(program)) break;
    ::usleep(1000);
  }
  ASSERT_TRUE(program != 0 && InRename(program));
  ::kill(program, SIGTERM);
  RunResult result = Finish(tracer);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, plain.out);
  EXPECT_EQ(ReadFile("out.dkf"), ReadFile("expected.dkf"));
  EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
}

// Signals whose default is to do nothing or to stop the run (a terminal
// resized, urgent socket data, a child ended, Ctrl-Z and fg) leave the run
// alone: it keeps its temporary file, converts everything and replaces the
// output as it would have without them.
TEST_F(HeldRunTest, SignalsThatEndNothingLeaveTheRunAlone) {
  if (TestsWindowsProgram()) {
    GTEST_SKIP() << "POSIX signals: Wine ends a Windows program on them "
                    "without its console handler";
  }
  WriteFile("in.txt", ManyRecipes(20000));
  RunResult plain = Run({"in.txt", "plain.dkf"});
  ASSERT_EQ(plain.status, 0);
  WriteFile("out.dkf", kOldOutput);
  pid_t pid = StartHeld(
      {"in.txt", "out.dkf"},
      {.stdout_to = Stdout::kNonBlockingPipe, .own_process_group = true});
  for (int signal_number : {SIGWINCH, SIGURG, SIGCHLD, SIGTSTP, SIGCONT}) {
    SCOPED_TRACE(strsignal(signal_number));
    ASSERT_EQ(::kill(pid, signal_number), 0);
    // Stopped by SIGTSTP before SIGCONT goes on with it.
    if (signal_number == SIGTSTP) {
      for (int waited = 0; ProcField(pid, "stat", 2) != "T" && waited < 10000;
           ++waited) {
        ::usleep(1000);
      }
      if (ProcField(pid, "stat", 2) != "T") {
        ::kill(pid, SIGKILL);
        (void)Release(pid);
        FAIL() << "SIGTSTP did not stop the run";
      }
    }
    ::usleep(20000);
    EXPECT_EQ(TemporaryFiles().size(), 1u);
  }
  RunResult result = Release(pid);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, ConvertingConsole("in.txt", "out.dkf"));
  EXPECT_EQ(result.out, plain.out);
  EXPECT_TRUE(ReadFile("out.dkf") == ReadFile("plain.dkf"));
  EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
}

}  // namespace
}  // namespace rcpcnv::testing
