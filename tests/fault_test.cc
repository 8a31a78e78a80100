// The fault matrix. Failures of the streams and files while the run goes on
// must end the run with status 2 and a message naming what failed, never
// with success, and leave every file as it was; inputs of unusual shape must
// still give a well-formed result. Either way the input is left as it was.

#include <sys/mount.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "run_program.h"

namespace rcpcnv::testing {
namespace {

using FaultTest = ProgramTest;

const char kOldOutput[] = "old recipes, which a failed run must keep\r\n";

// What a case needs besides the input and the output.
enum class Setup {
  kNone,
  // The output's folder `small` is a 16 KiB tmpfs, which the output fills.
  kSmallDisk,
  // The output is a mount point (bound onto itself), which no rename can
  // replace: found before the work.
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
      {"input that is not an MKC text export",
       {"in.txt", "out.dkf"},
       {},
       1,
       console,
       "ERROR: File is not an MKC Text file.\r\n"
       "       Use the MKC \"File Maintenance\" and \"Create Text File\" "
       "options first.\r\n",
       false,
       Setup::kNone,
       false,
       "Title,Category\r\n\"Soup\"\r\n"},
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
      {"standard output appended to the output",
       {"in.txt", "out.dkf"},
       {.stdout_to = Stdout::kAppendToFile, .stdout_file = "out.dkf"},
       1,
       "rcpcnv: standard output is the output file out.dkf" + refused,
       "",
       true},
      {"standard error appended to the input, through a link",
       {"link.txt", "out.dkf"},
       {.stderr_file = "in.txt"},
       1,
       "",
       "rcpcnv: standard error is the input file link.txt" + refused},
      {"standard error appended to the output",
       {"in.txt", "out.dkf"},
       {.stderr_file = "out.dkf"},
       1,
       "",
       "rcpcnv: standard error is the output file out.dkf" + refused,
       true},
      {"both standard streams appended to the input",
       {"in.txt", "out.dkf"},
       {.stdout_to = Stdout::kAppendToFile,
        .stdout_file = "in.txt",
        .stderr_file = "in.txt"},
       1,
       "",
       ""},
      {"closed standard input and no /dev/null to hold it",
       {"in.txt", "out.dkf"},
       {.close_stdin = true, .without_dev_null = true},
       2,
       "rcpcnv: cannot open /dev/null: No such file or directory\r\n",
       "",
       false,
       Setup::kNone,
       true},
      {"full disk",
       {"in.txt", "small/out.dkf"},
       {},
       2,
       ConvertingConsole("in.txt", "small/out.dkf") +
           "rcpcnv: cannot write small/out.dkf: No space left on device\r\n",
       "partial",
       false,
       Setup::kSmallDisk,
       true},
      {"output that the rename cannot replace (a mount point)",
       {"in.txt", "out.dkf"},
       {},
       1,
       Banner() + "DK file name (out.dkf) invalid!\r\n"
                  "rcpcnv: cannot replace out.dkf: Device or resource busy\r\n",
       "",
       true,
       Setup::kBusyOutput,
       true},
  };
  // The progress lines of a run that succeeds, less "End of File!".
  WriteFile("in.txt", ManyRecipes(300));
  RunResult plain = Run({"in.txt", "plain.dkf"});
  ASSERT_EQ(plain.status, 0);
  const std::string progress =
      plain.out.substr(0, plain.out.size() - sizeof "End of File!\r\n" + 1);
  std::filesystem::remove(Path("plain.dkf"));

  std::filesystem::create_symlink("in.txt", Path("link.txt"));
  std::filesystem::create_directory(Path("small"));
  bool mounts =
      MountsWork() && EnterPrivateMounts() &&
      ::mount("none", Path("small").c_str(), "tmpfs", 0, "size=16k") == 0;
  if (!mounts) {
    std::cout << "[ SKIPPED  ] the cases that need a mount namespace: this "
                 "process may not mount a tmpfs\n";
  }
  for (const FaultCase& c : cases) {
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
      EXPECT_EQ(Exists(output), existing);
      if (existing) {
        EXPECT_EQ(ReadFile(output), kOldOutput);
      }
      EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
    }
  }
  if (mounts) ::umount(Path("small").c_str());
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

// The run's tables are not on the stack: under a stack limit of 256 KiB,
// which no run may raise, it converts as it does with the usual one.
TEST_F(FaultTest, SmallStackLimitConvertsAsUsual) {
  if (UnderEmulator()) {
    GTEST_SKIP() << "the emulator gives the program a stack of its own, "
                    "whatever the limit";
  }
  const std::string input = ManyRecipes(300);
  WriteFile("in.txt", input);
  RunResult usual = Run({"in.txt", "usual.dkf"});
  RunResult low = Run({"in.txt", "low.dkf"},
                      {.stack_limit = 256 * 1024, .stack_hard_limit = true});
  EXPECT_EQ(low.status, 0);
  EXPECT_EQ(low.err, ConvertingConsole("in.txt", "low.dkf"));
  EXPECT_EQ(low.out, usual.out);
  EXPECT_EQ(ReadFile("low.dkf"), ReadFile("usual.dkf"));
}

}  // namespace
}  // namespace rcpcnv::testing
