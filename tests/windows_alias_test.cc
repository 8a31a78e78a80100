// The names under which Windows reaches one file, and the streams its shell
// redirects onto the run's files or an export: a Windows program's cases.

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

// The names under which Windows reaches one file, and the standard streams
// redirected onto the run's files: each is refused, every file stays as it
// was, and no temporary file is left. Where Wine cannot show a case, it
// says why.
struct WindowsAliasCase {
  // Printed when a case fails and also turned into the test's name, so two rows must still differ
  // once everything but letters and digits is dropped and the case of each word's first letter is
  // ignored.
  const char* what;
  // May also hold "(path)", the folder with backslashes, or "(slash path)", the folder as Linux
  // writes it; the test fills them in before the run.
  std::string output;  // the output's name; "(folder)" for the test's own
  std::string redirection = {};  // through Windows' shell, as in cmd
  // Stands for that refusal only while `redirection` is empty too. In a row with a redirection, ""
  // means that nothing may reach the console.
  std::string err = {};          // "" for the refusal of the output name
  // Compared exactly in every case. The rows that redirect standard error expect their message
  // here, as the console is then one of the run's files.
  std::string out = {};
  const char* not_under_wine = nullptr;  // why Wine cannot show it
  bool output_exists = false;            // out.dkf is there before the run
};

// The rows without field names set only `what` and `output`, so they expect the refusal of an
// alias of in.txt. Rows that expect another text name their fields.
const WindowsAliasCase kWindowsAliases[] = {
    {"the same name in another letter case", "IN.TXT"},
    {.what = "an 8.3 short name",
     .output = "INPUT~1.TXT",
     .not_under_wine = "Wine gives files no 8.3 short names"},
    {"the dot form (.\\)", ".\\in.txt"},
    {"the dot-dot form (..\\)", "..\\(folder)\\in.txt"},
    {"a hard link", "hard.txt"},
    {"a symbolic link", "soft.txt"},
    {"a linked folder", "linked\\in.txt"},
    {.what = "a junction",
     .output = "junction\\in.txt",
     .not_under_wine =
         "Wine makes no junctions (mklink /J); a linked folder stands for one"},
    {"the long form (\\\\?\\)", "\\\\?\\Z:(path)\\in.txt"},
    {"the long form with forward slashes (//?/)", "//?/Z:(slash path)/in.txt"},
    {"the device form with forward slashes (//./)",
     "//./Z:(slash path)/in.txt"},
    {.what = "a UNC path to a local share",
     .output = "\\\\localhost\\C$\\in.txt",
     .not_under_wine = "Wine serves no file shares"},
    {.what = "standard output onto the input",
     .output = "out.dkf",
     .redirection = ">> in.txt",
     .err =
         "rcpcnv: standard output is the input file in.txt; send it to another "
         "file\r\n"},
    {.what = "standard output onto the input in another letter case",
     .output = "out.dkf",
     .redirection = ">> IN.TXT",
     .err =
         "rcpcnv: standard output is the input file in.txt; send it to another "
         "file\r\n"},
    {.what = "standard error onto the input",
     .output = "out.dkf",
     .redirection = "2>> in.txt",
     .out =
         "rcpcnv: standard error is the input file in.txt; send it to another "
         "file\r\n"},
    {.what = "standard output onto the output",
     .output = "out.dkf",
     .redirection = ">> out.dkf",
     .err = "rcpcnv: standard output is the output file out.dkf; send it to "
            "another "
            "file\r\n",
     .output_exists = true},
    {.what = "another MKC export as the output",
     .output = "other.txt",
     .err = Banner() + "DK file name (other.txt) invalid!\r\n" +
            ExportReason("other.txt")},
    {.what = "standard output onto another MKC export",
     .output = "out.dkf",
     .redirection = ">> other.txt",
     .err = "rcpcnv: standard output is a file that looks like an MKC export; "
            "send "
            "it to another file\r\n"},
    {.what = "standard error onto another MKC export",
     .output = "out.dkf",
     .redirection = "2>> other.txt",
     .out =
         "rcpcnv: standard error is a file that looks like an MKC export; send "
         "it to another file\r\n"},
    {.what = "an export saved again as UTF-16 as the output",
     .output = "wide.txt",
     .err = Banner() + "DK file name (wide.txt) invalid!\r\n" +
            ExportReason("wide.txt")},
    {.what = "notes as the output",
     .output = "notes.txt",
     .err = Banner() + "DK file name (notes.txt) invalid!\r\n" +
            OtherFileReason("notes.txt")},
    {.what = "standard output onto an export saved with a byte-order mark",
     .output = "out.dkf",
     .redirection = ">> edited.txt",
     .err = "rcpcnv: standard output is a file that looks like an MKC export; "
            "send "
            "it to another file\r\n"},
    {.what = "standard error onto an export saved as UTF-16",
     .output = "out.dkf",
     .redirection = "2>> wide.txt",
     .out =
         "rcpcnv: standard error is a file that looks like an MKC export; send "
         "it to another file\r\n"},
    {.what = "standard error onto the output in another letter case",
     .output = "out.dkf",
     .redirection = "2>> OUT.DKF",
     .out = "rcpcnv: standard error is the output file out.dkf; send it to "
            "another "
            "file\r\n",
     .output_exists = true},
};

// GoogleTest finds this by argument-dependent lookup and shows the case by its description;
// otherwise it would dump the bytes of the struct.
void PrintTo(const WindowsAliasCase& c, std::ostream* os) { *os << c.what; }

class WindowsAliasTest
    : public ProgramTest,
      public ::testing::WithParamInterface<WindowsAliasCase> {};

// Every case gets the same set of files, not only those its row names, so that damage to a file
// the row doesn't mention shows as well.
TEST_P(WindowsAliasTest, IsRefused) {
  const WindowsAliasCase& c = GetParam();
  if (c.not_under_wine != nullptr) GTEST_SKIP() << c.not_under_wine;
  // The two exports differ in length, so that one written over the other cannot pass for
  // unchanged.
  const std::string input = ManyRecipes(30);
  const std::string other_export = ManyRecipes(3);
  WriteFile("in.txt", input);
  WriteFile("other.txt", other_export);
  // The three bytes are the UTF-8 byte-order mark; with them the export no longer begins with the
  // quote of its first field.
  const std::string edited = "\xEF\xBB\xBF" + other_export;
  const std::string notes = "Pie: less sugar.\r\n";
  WriteFile("edited.txt", edited);
  WriteFile("wide.txt", kUtf16Export);
  WriteFile("notes.txt", notes);
  if (c.output_exists) WriteFile("out.dkf", kOldOutput);
  // Both names lead to one inode and neither is a link to the other, so resolving the paths alone
  // would not show that they are the same file.
  std::filesystem::create_hard_link(Path("in.txt"), Path("hard.txt"));
  std::filesystem::create_symlink("in.txt", Path("soft.txt"));
  // The link points to its own folder, so linked\in.txt is in.txt itself. TemporaryFiles doesn't
  // loop here, as its iterator doesn't follow folder links by default.
  std::filesystem::create_directory_symlink(".", Path("linked"));
  std::string windows_folder = dir_.string();
  std::replace(windows_folder.begin(), windows_folder.end(), '/', '\\');
  std::string output = c.output;
  // With the folder /tmp/x, "\\?\Z:(path)\in.txt" becomes "\\?\Z:\tmp\x\in.txt". The order of the
  // words doesn't matter: the opening parenthesis keeps "(path)" from matching inside "(slash
  // path)".
  for (const auto& [word, text] :
       {std::pair<std::string, std::string>{"(folder)", dir_.filename()},
        {"(path)", windows_folder},
        {"(slash path)", dir_.string()}}) {
    std::size_t at = output.find(word);
    if (at != std::string::npos) output.replace(at, word.size(), text);
  }
  // With a redirection, Run joins the arguments by blanks without quoting them, so such rows need
  // output names free of blanks and shell characters.
  RunResult result =
      Run({"in.txt", output}, {.windows_redirection = c.redirection});
  // A program killed by a signal leaves the status at -1, so a crash doesn't count as a refusal.
  EXPECT_EQ(result.status, 1);
  // Both must be empty: "2>> in.txt" also has an empty `err`, but its message goes to standard
  // output and its console must stay empty. The text is built from the substituted `output`, since
  // the program repeats the name it was given.
  if (c.redirection.empty() && c.err.empty()) {
    EXPECT_EQ(result.err, Banner() + "DK file name (" + output +
                              ") invalid!\r\nrcpcnv: " + output +
                              " is the input file in.txt under another "
                              "name\r\n");
  } else {
    EXPECT_EQ(result.err, c.err);
  }
  EXPECT_EQ(result.out, c.out);
  // Compared byte for byte after the run, so even a message appended through a redirected stream
  // would show.
  EXPECT_EQ(ReadFile("in.txt"), input);
  EXPECT_EQ(ReadFile("other.txt"), other_export);
  EXPECT_EQ(ReadFile("edited.txt"), edited);
  EXPECT_EQ(ReadFile("wide.txt"), kUtf16Export);
  EXPECT_EQ(ReadFile("notes.txt"), notes);
  if (c.output_exists) {
    EXPECT_EQ(ReadFile("out.dkf"), kOldOutput);
  } else {
    // A refused run may not leave even an empty output behind.
    EXPECT_FALSE(Exists("out.dkf"));
  }
  EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
}

// Only a Windows program has these names.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(WindowsAliasTest);
// The list is empty for a program that isn't a Windows one, so no case is registered; the macro
// above keeps GoogleTest from reporting that as a failure.
INSTANTIATE_TEST_SUITE_P(
    , WindowsAliasTest,
    ::testing::ValuesIn(
        TestsWindowsProgram()
            ? std::vector<WindowsAliasCase>(std::begin(kWindowsAliases),
                                            std::end(kWindowsAliases))
            : std::vector<WindowsAliasCase>{}),
    [](const ::testing::TestParamInfo<WindowsAliasCase>& param) {
      // "a hard link" names the case AHardLink.
      std::string name;
      bool word_start = true;
      for (char c : std::string_view(param.param.what)) {
        // Digits count as letters here, and other characters are dropped because GoogleTest allows
        // only letters, digits and underscores: "an 8.3 short name" gives An83ShortName.
        bool letter = std::isalnum(static_cast<unsigned char>(c)) != 0;
        if (letter) {
          name += word_start ? static_cast<char>(std::toupper(c)) : c;
        }
        word_start = !letter;
      }
      return name;
    });

}  // namespace
}  // namespace rcpcnv::testing
