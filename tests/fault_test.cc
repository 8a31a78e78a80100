// The fault matrix. Failures of the streams and files while the run goes on
// must end the run with status 2 and a message naming what failed, never
// with success, and leave every file as it was; inputs of unusual shape must
// still give a well-formed result. Either way the input is left as it was.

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

using FaultTest = ProgramTest;

// What a case needs besides the input and the output.
enum class Setup {
  kNone,
  // The output's folder `small` is a 16 KiB tmpfs, which the output fills.
  kSmallDisk,
  // The output is a mount point (bound onto itself), which no rename can
  // replace: the rename at the end fails, and both files stay.
  kBusyOutput,
};

struct FaultCase {
  const char* what;
  std::vector<std::string> args;
  RunOptions options;
  int status;
  std::string err;  // all of standard error
  // All of standard output; "progress" stands for every progress line of
  // the conversion without "End of File!", and "partial" for some first
  // part of them.
  std::string out;
  bool needs_output = false;  // the case needs an existing output
  Setup setup = Setup::kNone;
  bool needs_mounts = false;
  std::string input = ManyRecipes(300);
};

// Every failure of a stream or a file before the output is safe: the
// status, the one line that says what failed, no "End of File!", and every
// file as it was before the run, an absent output absent, and no temporary
// file left.
TEST_F(FaultTest, FailedRunsReportTheFailureAndLeaveEveryFileAsItWas) {
  const std::string console = ConvertingConsole("in.txt", "out.dkf");
  const std::string refused = "; send it to another file\r\n";
  const std::string on_export =
      " is a file that looks like an MKC export" + refused;
  const FaultCase cases[] = {
      {"progress stream on a full device",
       {"in.txt", "out.dkf"},
       {.stdout_to = Stdout::kDevFull},
       2,
       console + "rcpcnv: cannot write standard output: No space left on "
                 "device\r\n",
       ""},
      {"standard output closed",
       {"in.txt", "out.dkf"},
       {.stdout_to = Stdout::kClosed},
       2,
       console + "rcpcnv: cannot write standard output: Bad file "
                 "descriptor\r\n",
       ""},
      {"standard error closed",
       {"in.txt", "out.dkf"},
       {.close_stderr = true},
       2,
       "",
       ""},
      {"output on a full device",
       {"in.txt", "/dev/full"},
       {},
       2,
       ConvertingConsole("in.txt", "/dev/full") +
           "rcpcnv: cannot write /dev/full: No space left on device\r\n",
       "progress"},
      {.what = "input that is not an MKC text export",
       .args = {"in.txt", "out.dkf"},
       .options = {},
       .status = 1,
       .err = console,
       .out =
           "ERROR: File is not an MKC Text file.\r\n"
           "       Use the MKC \"File Maintenance\" and \"Create Text File\" "
           "options first.\r\n",
       .input = "Title,Category\r\n\"Soup\"\r\n"},
      {"file-size limit",
       {"in.txt", "out.dkf"},
       {.file_size_limit = 32768},
       2,
       console + "rcpcnv: cannot write out.dkf: File too large\r\n",
       "partial"},
      {"read failure (/proc/self/mem)",
       {"/proc/self/mem", "out.dkf"},
       {},
       2,
       ConvertingConsole("/proc/self/mem", "out.dkf") +
           "rcpcnv: cannot read /proc/self/mem: Input/output error\r\n",
       ""},
      {"standard output appended to the input",
       {"in.txt", "out.dkf"},
       {.stdout_to = Stdout::kAppendToFile, .stdout_file = "in.txt"},
       1,
       "rcpcnv: standard output is the input file in.txt" + refused,
       ""},
      {.what = "standard output appended to the output",
       .args = {"in.txt", "out.dkf"},
       .options = {.stdout_to = Stdout::kAppendToFile,
                   .stdout_file = "out.dkf"},
       .status = 1,
       .err = "rcpcnv: standard output is the output file out.dkf" + refused,
       .out = "",
       .needs_output = true},
      {"standard error appended to the input, through a link",
       {"link.txt", "out.dkf"},
       {.stderr_file = "in.txt"},
       1,
       "",
       "rcpcnv: standard error is the input file link.txt" + refused},
      {.what = "standard error appended to the output",
       .args = {"in.txt", "out.dkf"},
       .options = {.stderr_file = "out.dkf"},
       .status = 1,
       .err = "",
       .out = "rcpcnv: standard error is the output file out.dkf" + refused,
       .needs_output = true},
      {"standard output appended to another MKC export",
       {"in.txt", "out.dkf"},
       {.stdout_to = Stdout::kAppendToFile, .stdout_file = "other.txt"},
       1,
       "rcpcnv: standard output" + on_export,
       ""},
      {"standard error appended to another MKC export",
       {"in.txt", "out.dkf"},
       {.stderr_file = "other.txt"},
       1,
       "",
       "rcpcnv: standard error" + on_export},
      {"both standard streams appended to the input",
       {"in.txt", "out.dkf"},
       {.stdout_to = Stdout::kAppendToFile,
        .stdout_file = "in.txt",
        .stderr_file = "in.txt"},
       1,
       "",
       ""},
      {.what = "closed standard input and no /dev/null to hold it",
       .args = {"in.txt", "out.dkf"},
       .options = {.close_stdin = true, .without_dev_null = true},
       .status = 2,
       .err = "rcpcnv: cannot open /dev/null: No such file or directory\r\n",
       .out = "",
       .needs_mounts = true},
      {.what = "full disk",
       .args = {"in.txt", "small/out.dkf"},
       .options = {},
       .status = 2,
       .err = ConvertingConsole("in.txt", "small/out.dkf") +
              "rcpcnv: cannot write small/out.dkf: No space left on device\r\n",
       .out = "partial",
       .setup = Setup::kSmallDisk,
       .needs_mounts = true},
      {.what = "output that the rename cannot replace (a mount point)",
       .args = {"in.txt", "out.dkf"},
       .options = {},
       .status = 2,
       .err = ConvertingConsole("in.txt", "out.dkf") +
              "rcpcnv: cannot replace out.dkf: Device or resource busy\r\n",
       .out = "progress",
       .needs_output = true,
       .setup = Setup::kBusyOutput,
       .needs_mounts = true},
  };
  // The progress lines of a run that succeeds, less "End of File!".
  WriteFile("in.txt", ManyRecipes(300));
  RunResult plain = Run({"in.txt", "plain.dkf"});
  ASSERT_EQ(plain.status, 0);
  const std::string progress =
      plain.out.substr(0, plain.out.size() - sizeof "End of File!\r\n" + 1);
  std::filesystem::remove(Path("plain.dkf"));

  std::filesystem::create_symlink("in.txt", Path("link.txt"));
  const std::string other_export = ManyRecipes(3);
  WriteFile("other.txt", other_export);
  std::filesystem::create_directory(Path("small"));
  bool mounts =
      MountsWork() && EnterPrivateMounts() &&
      ::mount("none", Path("small").c_str(), "tmpfs", 0, "size=16k") == 0;
  if (!mounts) {
    std::cout << "[ SKIPPED  ] the cases that need a mount namespace: this "
                 "process may not mount a tmpfs\n";
  }
  // Cases of POSIX streams and limits that the Windows program under Wine
  // does not meet: Wine hands it the standard streams of a Linux process as
  // handles that tell nothing of their file (the Windows table shows the
  // refusal through the redirection of Windows' own shell), it knows no
  // file-size limit, /proc or /dev/null, and its server, shared by every
  // run, sees the folders from outside the test's mounts.
  const std::unordered_set<std::string_view> not_on_windows = {
      "file-size limit",
      "read failure (/proc/self/mem)",
      "standard output appended to the input",
      "standard output appended to the output",
      "standard error appended to the input, through a link",
      "standard error appended to the output",
      "both standard streams appended to the input",
      "standard output appended to another MKC export",
      "standard error appended to another MKC export",
      "closed standard input and no /dev/null to hold it",
      "full disk",
      "output that the rename cannot replace (a mount point)",
  };
  if (TestsWindowsProgram()) {
    std::cout << "[ SKIPPED  ] the cases of POSIX streams, limits and mounts: "
                 "the program under test is a Windows one\n";
  }
  for (const FaultCase& c : cases) {
    if (TestsWindowsProgram() && not_on_windows.contains(c.what)) continue;
    for (bool existing : {true, false}) {
      if (c.needs_output && !existing) continue;
      if (c.needs_mounts && !mounts) continue;
      SCOPED_TRACE(std::string(c.what) +
                   (existing ? ", over an existing output" : ", no output"));
      const std::string output =
          c.args[1] == "/dev/full" ? "out.dkf" : c.args[1];
      WriteFile("in.txt", c.input);
      std::filesystem::remove(Path(output));
      if (existing) WriteFile(output, kOldOutput);
      if (c.setup == Setup::kBusyOutput) {
        ASSERT_EQ(::mount(Path(output).c_str(), Path(output).c_str(), nullptr,
                          MS_BIND, nullptr),
                  0);
      }
      RunResult result = Run(c.args, c.options);
      if (c.setup == Setup::kBusyOutput) ::umount(Path(output).c_str());

      EXPECT_EQ(result.status, c.status);
      EXPECT_EQ(result.err, c.err);
      if (c.out == "partial") {
        EXPECT_TRUE(progress.starts_with(result.out)) << result.out;
      } else {
        EXPECT_EQ(result.out, c.out == "progress" ? progress : c.out);
      }
      EXPECT_TRUE(ReadFile("in.txt") == c.input);
      EXPECT_EQ(ReadFile("other.txt"), other_export);
      EXPECT_EQ(Exists(output), existing);
      if (existing) {
        EXPECT_EQ(ReadFile(output), kOldOutput);
      }
      EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
    }
  }
  if (mounts) ::umount(Path("small").c_str());
}

// Windows output names whose drive or device is not there: refused before
// the work for what the system says of the name, not of a temporary file.
TEST_F(FaultTest, WindowsOutputsOnMissingDrivesAndDevicesAreRefused) {
  if (!TestsWindowsProgram()) {
    GTEST_SKIP() << "drives and devices: the program under test is no "
                    "Windows one";
  }
  // Wine's prefix has drives C: and Z: and the device COM1 alone.
  for (const std::string output : {"Q:\\out.dkf", "LPT1", "COM9"}) {
    SCOPED_TRACE(output);
    WriteFile("in.txt", ManyRecipes(3));
    RunResult result = Run({"in.txt", output});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, Banner() + "DK file name (" + output +
                              ") invalid!\r\nrcpcnv: cannot create " + output +
                              ": No such file or directory\r\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
  }
}

// Names that Windows would turn into something else than a file of that
// name: a stream inside a file (NAME:stream), which would leave a stray
// file, is refused; the long form's trailing dots and blanks, which no
// program could open again, are dropped as every other form drops them.
TEST_F(FaultTest, WindowsStreamNamesAndTrailingDotsMakeNoStrayFiles) {
  if (!TestsWindowsProgram()) {
    GTEST_SKIP() << "streams and trailing dots: the program under test is no "
                    "Windows one";
  }
  WriteFile("in.txt", "\"Soup\"\r\n");
  for (const std::string output : {"out.dkf:stream", "out.dkf::$DATA"}) {
    SCOPED_TRACE(output);
    RunResult result = Run({"in.txt", output});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, Banner() + "DK file name (" + output +
                              ") invalid!\r\nrcpcnv: cannot create " + output +
                              ": Invalid argument\r\n");
    EXPECT_FALSE(Exists("out.dkf"));
  }
  std::string folder = dir_.string();
  std::replace(folder.begin(), folder.end(), '/', '\\');
  const std::string dotted = "\\\\?\\Z:" + folder + "\\new.dkf. .";
  RunResult result = Run({"in.txt", dotted});
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(Exists("new.dkf"));
  EXPECT_FALSE(Exists("new.dkf. ."));
  EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
}

// The block of a recipe that has nothing but its title.
std::string TitleOnlyBlock(const std::string& title) {
  return "----- Recipe in Dish-Keeper v6.2 Importable Format\r\n"
         "\r\n"
         "     Title: " +
         title +
         "\r\n"
         "Categories:   \r\n"
         "  Servings: 1\r\n"
         "\r\n"
         "      1 x  (No Ingredients)\r\n"
         "\r\n"
         "-----\r\n";
}

const char kNotMkcFileProgress[] =
    "ERROR: File is not an MKC Text file.\r\n"
    "       Use the MKC \"File Maintenance\" and \"Create Text File\" "
    "options first.\r\n";

TEST_F(FaultTest, UnusualInputShapesGiveAWellFormedResult) {
  const std::string megabyte(1 << 20, 'x');
  struct Case {
    const char* what;
    std::string input;
    int status;
    std::string progress;
    std::string output;
  };
  const Case cases[] = {
      {"only CR LF lines", "\r\n\r\n\r\n", 1, kNotMkcFileProgress, ""},
      {"no LF after the last line", "\"Soup\"\r\n\"Stew\"", 0,
       "1-Soup\r\n2-Stew\r\nEnd of File!\r\n",
       TitleOnlyBlock("Soup") + TitleOnlyBlock("Stew")},
      {"end-of-file mark after the last line", "\"Soup\"\r\n\x1a", 0,
       "1-Soup\r\nEnd of File!\r\n", TitleOnlyBlock("Soup")},
      {"1 MB line without LF", "\"" + megabyte, 0,
       "1-" + megabyte.substr(0, 50) + "\r\nEnd of File!\r\n",
       TitleOnlyBlock(megabyte.substr(0, 50))},
      {"1 MB without LF or quote", megabyte, 1, kNotMkcFileProgress, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("in.txt", c.input);
    std::filesystem::remove(Path("out.dkf"));
    RunResult result = Run({"in.txt", "out.dkf"});
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, ConvertingConsole("in.txt", "out.dkf"));
    EXPECT_EQ(result.out, c.progress);
    EXPECT_EQ(ReadFile("out.dkf"), c.output);
    EXPECT_EQ(Exists("out.dkf"), c.status == 0);
    EXPECT_TRUE(ReadFile("in.txt") == c.input);
  }
}

// The run's tables, and the room for the extended attributes of an output
// it replaces, are not on the stack: under a small stack limit, which no
// run may raise, it converts as it does with the usual one, a new output
// or one replaced with its attributes.
// The line of a failure is whole, with its one line end, whether it fits
// the 1 KiB in which it is put together or not: output names that bring it
// just short of, to, and far past that size.
TEST_F(FaultTest, FailureLineOfAnyLengthIsOneWholeLine) {
  if (TestsWindowsProgram()) {
    GTEST_SKIP() << "/dev/full: Windows has no such device";
  }
  WriteFile("in.txt", ManyRecipes(3));
  const std::string before = "rcpcnv: cannot write ";
  const std::string after = ": No space left on device\r\n";
  for (std::size_t name_size :
       {977u, 990u, 995u, 996u, 997u, 998u, 1000u, 1024u, 1100u, 2000u}) {
    // "/" and "./" as often as it takes, then "dev/full".
    std::string name = "/";
    while (name.size() + 2 + 8 <= name_size) name += "./";
    name += std::string(name_size - name.size() - 8, '/') + "dev/full";
    ASSERT_EQ(name.size(), name_size);
    SCOPED_TRACE(name_size);
    RunResult result = Run({"in.txt", name});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err,
              ConvertingConsole("in.txt", name) + before + name + after);
  }
}

TEST_F(FaultTest, SmallStackLimitConvertsAsUsual) {
  if (UnderEmulator()) {
    GTEST_SKIP() << "the emulator gives the program a stack of its own, "
                    "whatever the limit";
  }
  const std::string input = ManyRecipes(300);
  WriteFile("in.txt", input);
  RunResult usual = Run({"in.txt", "usual.dkf"});
  const char kNote[] = "kept by the new file";
  for (bool existing : {false, true}) {
    // ulimit -s 64 (KiB).
    for (unsigned long limit : {256ul * 1024, 64ul * 1024}) {
      SCOPED_TRACE((existing ? "an existing output, " : "a new output, ") +
                   std::to_string(limit / 1024) + " KiB");
      std::filesystem::remove(Path("low.dkf"));
      if (existing) {
        WriteFile("low.dkf", kOldOutput);
        if (::setxattr(Path("low.dkf").c_str(), "user.rcpcnv-note", kNote,
                       sizeof kNote, 0) != 0) {
          std::cout << "[ SKIPPED  ] an existing output with extended "
                       "attributes: this folder keeps no user attribute\n";
          continue;
        }
      }
      RunResult low = Run({"in.txt", "low.dkf"},
                          {.stack_limit = limit, .stack_hard_limit = true});
      EXPECT_EQ(low.signal, 0);
      EXPECT_EQ(low.status, 0);
      EXPECT_EQ(low.err, ConvertingConsole("in.txt", "low.dkf"));
      EXPECT_EQ(low.out, usual.out);
      EXPECT_EQ(ReadFile("low.dkf"), ReadFile("usual.dkf"));
      if (existing) {
        char note[64] = {};
        EXPECT_EQ(::getxattr(Path("low.dkf").c_str(), "user.rcpcnv-note", note,
                             sizeof note),
                  static_cast<ssize_t>(sizeof kNote));
      }
      EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
    }
  }
}

// When the last line, "End of File!", cannot be written, the output is
// already in place: the status is still 2, and the line that says so tells
// that the output was written in full. The progress goes to a 4 KiB tmpfs
// that the progress lines fill to its last byte.
TEST_F(FaultTest, ProgressLostAfterTheOutputIsInPlaceSaysTheOutputIsWhole) {
  if (TestsWindowsProgram()) {
    GTEST_SKIP() << "a mount namespace: Wine's server sees the folders from "
                    "outside the test's mounts";
  }
  constexpr std::size_t kRoom = 4096;
  std::string input;
  std::string progress;
  for (int count = 1; progress.size() < kRoom; ++count) {
    std::string head = std::to_string(count) + "-";
    std::size_t left = kRoom - progress.size() - head.size() - 2;
    std::string title(left <= 40 ? left : std::min<std::size_t>(40, left - 10),
                      'a');
    input += "\"" + title + "\"\r\n";
    progress += head + title + "\r\n";
  }
  ASSERT_EQ(progress.size(), kRoom);
  WriteFile("in.txt", input);
  WriteFile("out.dkf", kOldOutput);
  RunResult plain = Run({"in.txt", "plain.dkf"});
  ASSERT_EQ(plain.out, progress + "End of File!\r\n");
  std::filesystem::create_directory(Path("small"));
  if (!MountsWork() || !EnterPrivateMounts() ||
      ::mount("none", Path("small").c_str(), "tmpfs", 0, "size=4k") != 0) {
    GTEST_SKIP() << "a mount namespace: this process may not mount a tmpfs";
  }
  WriteFile("small/progress.txt", "");
  RunResult result =
      Run({"in.txt", "out.dkf"}, {.stdout_to = Stdout::kAppendToFile,
                                  .stdout_file = "small/progress.txt"});
  EXPECT_EQ(ReadFile("small/progress.txt"), progress);
  ::umount(Path("small").c_str());
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, ConvertingConsole("in.txt", "out.dkf") +
                            "rcpcnv: cannot write standard output: No space "
                            "left on device; out.dkf was written in full\r\n");
  EXPECT_EQ(ReadFile("out.dkf"), ReadFile("plain.dkf"));
  EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
}

}  // namespace
}  // namespace rcpcnv::testing
