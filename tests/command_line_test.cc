// The command line: usage rules, the /t switch and the file-name errors.

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "run_program.h"

namespace rcpcnv::testing {
namespace {

// Compared byte for byte after the banner, so the doubled blanks, the blank before one of the line
// ends and the closing empty line all count. A source line without \r\n at its end runs on into
// the next literal.
const char kUsage[] =
    "Usage:   RCPCNV ccfilename dkfilename [/t]\r\n"
    "         Optional /t switch converts titles to lower case\r\n"
    "         (Output can be redirected to a file with \">filename\"\r\n"
    "\r\n"
    "Purpose: Convert recipes in MKC Text format into\r\n"
    "         the format imported by Dish-Keeper.\r\n"
    "\r\n"
    "Example: RCPCNV SOUTHERN.TXT SOUTHERN.DKF /t\r\n"
    "         This would convert an MKC text file named \"SOUTHERN.TXT\"\r\n"
    "         to a Dish-Keeper import file named \"SOUTHERN.DKF\", and the "
    "\"/t\"\r\n"
    "         switch would convert titles to lower case letters.\r\n"
    "\r\n"
    "This program was designed and tested with MKC v4.12.  It may not\r\n"
    "work with other versions of MKC, and requires v6.20 or later of DK.\r\n"
    "Note that formats between MKC and DK differ significantly, and RCPCNV "
    "tries\r\n"
    "to do the best conversion possible.  Always review converted recipes to "
    "\r\n"
    "ensure they were converted to your satisfaction.  Contact Orlenco if\r\n"
    "you need assistance!\r\n"
    "\r\n";

using CommandLineTest = ProgramTest;

TEST_F(CommandLineTest, UnusableArgumentsShowTheUsageText) {
  // Too few names, an empty name in either place, and "?" as the first argument all lead to the
  // same text and status.
  const std::vector<std::vector<std::string>> cases = {
      {}, {"in.txt"}, {"", "out.dkf"}, {"in.txt", ""}, {"?", "out.dkf"},
  };
  // The input exists, so the refusal cannot come from a missing file.
  WriteFile("in.txt", "\"Soup\"\r\n");
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    RunResult result = Run(args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, Banner() + kUsage);
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(Exists("out.dkf"));
  }
}

// `rcpcnv SOUPS.TXT /t`: the switch stands where the new file's name
// belongs, so no file "/t" (on Windows "\\t" at the drive's root) is made.
TEST_F(CommandLineTest, SwitchInPlaceOfTheOutputNameIsAForgottenName) {
  WriteFile("SOUPS.TXT", "\"Soup\"\r\n");
  const bool root_had_t = std::filesystem::exists("/t");
  // Where the test runs as root, the run is a user's, who may not write to
  // the root folder: a run that took the switch for a name fails there
  // rather than leaving a file /t on the machine.
  RunOptions options;
  if (::geteuid() == 0 && !TestsWindowsProgram()) {
    ::chmod(dir_.c_str(), 0755);
    options.user = 1500;
    options.group = 100;
  }
  for (const std::string switch_text : {"/t", "/T"}) {
    SCOPED_TRACE(switch_text);
    RunResult result = Run({"SOUPS.TXT", switch_text}, options);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, Banner() + kUsage +
                              "rcpcnv: the name of the new file is missing: " +
                              switch_text +
                              " goes after it, as in the example above\r\n");
    EXPECT_EQ(result.out, "");
  }
  EXPECT_EQ(std::filesystem::exists("/t"), root_had_t);
  EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
  // With a third argument, the second is a name like any other.
  RunResult named = Run({"SOUPS.TXT", "./t", "/t"});
  EXPECT_EQ(named.status, 0);
  EXPECT_TRUE(Exists("t"));
}

// Only the first argument is taken as a call for help. The input is empty, which is no error: the
// run still succeeds and creates its output.
TEST_F(CommandLineTest, QuestionMarkAsSecondArgumentIsTheOutputName) {
  if (TestsWindowsProgram()) {
    GTEST_SKIP() << "'?' is no character of a Windows file name";
  }
  WriteFile("in.txt", "");
  RunResult result = Run({"in.txt", "?"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, ConvertingConsole("in.txt", "?"));
  EXPECT_TRUE(Exists("?"));
}

TEST_F(CommandLineTest, MissingInputIsRefusedBeforeTheOutputIsCreated) {
  RunResult result = Run({"nosuch.txt", "out.dkf"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, Banner() +
                            "MKC file name (nosuch.txt) invalid!\r\n"
                            "rcpcnv: cannot open nosuch.txt: No such file or "
                            "directory\r\n");
  EXPECT_EQ(result.out, "");
  // Shows the order of the steps: the input is opened before anything is made under the output's
  // name.
  EXPECT_FALSE(Exists("out.dkf"));
}

TEST_F(CommandLineTest, DirectoriesAreRefusedAsInputAndOutput) {
  std::filesystem::create_directory(Path("folder"));
  WriteFile("in.txt", "\"Soup\"\r\n");
  RunResult as_input = Run({"folder", "out.dkf"});
  EXPECT_EQ(as_input.status, 1);
  EXPECT_EQ(as_input.err, Banner() +
                              "MKC file name (folder) invalid!\r\n"
                              "rcpcnv: folder is a directory\r\n");
  EXPECT_FALSE(Exists("out.dkf"));

  // With or without the slash that says it is one.
  for (const std::string name : {"folder", "folder/"}) {
    SCOPED_TRACE(name);
    RunResult as_output = Run({"in.txt", name});
    EXPECT_EQ(as_output.status, 1);
    EXPECT_EQ(as_output.err, Banner() + "DK file name (" + name +
                                 ") invalid!\r\n"
                                 "rcpcnv: " +
                                 name + " is a directory\r\n");
    EXPECT_EQ(as_output.out, "");
  }
  EXPECT_TRUE(std::filesystem::is_empty(Path("folder")));
}

// A folder that is not there, also as the whole name (ending in '/'), and
// a file taken for a folder: each refused with the reason the system gives.
TEST_F(CommandLineTest, OutputInMissingFolderIsRefused) {
  WriteFile("in.txt", "\"Soup\"\r\n");
  WriteFile("file.txt", "");
  struct Case {
    std::string output;
    std::string reason;
  };
  const Case cases[] = {
      {"nosuch/out.dkf", "No such file or directory"},
      {"nosuch/", "No such file or directory"},
      {"file.txt/", "Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    RunResult result = Run({"in.txt", c.output});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, Banner() + "DK file name (" + c.output +
                              ") invalid!\r\n"
                              "rcpcnv: cannot create " +
                              c.output + ": " + c.reason + "\r\n");
    EXPECT_EQ(result.out, "");
  }
  EXPECT_EQ(ReadFile("file.txt"), "");
}

TEST_F(CommandLineTest, OutputThatIsTheInputIsRefusedAndTheInputKept) {
  const std::string input = "\"Soup\",\"\",\"Soups\"\r\n\"Stew\"\r\n";
  WriteFile("in.txt", input);
  std::filesystem::create_hard_link(Path("in.txt"), Path("hard.txt"));
  std::filesystem::create_symlink("in.txt", Path("soft.txt"));
  // Five ways to reach one file: the same name, another spelling, a hard link, a symbolic link,
  // and on Linux the descriptor of standard input, which is in.txt here. Comparing names would
  // catch only the first.
  for (std::string name :
       {"in.txt", "./in.txt", "hard.txt", "soft.txt", "/proc/self/fd/0"}) {
    if (TestsWindowsProgram() && name.starts_with("/proc/")) continue;
    SCOPED_TRACE(name);
    RunResult result = Run({"in.txt", name}, {.stdin_file = "in.txt"});
    EXPECT_EQ(result.status, 1);
    // The reason names the input only when the output was given under a different name; with equal
    // names it would say the same thing twice.
    const std::string why =
        name == "in.txt" ? "" : " in.txt under another name";
    EXPECT_EQ(result.err, Banner() + "DK file name (" + name +
                              ") invalid!\r\n"
                              "rcpcnv: " +
                              name + " is the input file" + why + "\r\n");
    // Read again after each run, because creating an output over the input would empty it before
    // it was read.
    EXPECT_EQ(ReadFile("in.txt"), input);
  }
  // The same holds when the input is named through the link.
  RunResult result = Run({"soft.txt", "in.txt"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(ReadFile("in.txt"), input);
  // A refused run must leave no temporary file beside the input.
  EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
}

TEST_F(CommandLineTest, InputNamedThroughSymlinkIsConverted) {
  const std::string input = "\"Soup\",\"\",\"Soups\"\r\n\"Stew\"\r\n";
  WriteFile("in.txt", input);
  std::filesystem::create_symlink("in.txt", Path("soft.txt"));
  // The run under the plain name supplies the reference for the output below.
  ASSERT_EQ(Run({"in.txt", "direct.dkf"}).status, 0);
  RunResult result = Run({"soft.txt", "linked.dkf"});
  EXPECT_EQ(result.status, 0);
  // The console repeats the name as it was given, not the file that the link leads to.
  EXPECT_EQ(result.err, ConvertingConsole("soft.txt", "linked.dkf"));
  EXPECT_EQ(result.out, "1-Soup\r\n2-Stew\r\nEnd of File!\r\n");
  EXPECT_EQ(ReadFile("linked.dkf"), ReadFile("direct.dkf"));
  EXPECT_EQ(ReadFile("in.txt"), input);
}

// Follows symbolic links, so for a link it gives the permissions of the file behind it.
std::filesystem::perms Permissions(const std::filesystem::path& path) {
  return std::filesystem::status(path).permissions();
}

// The new file takes the output's name and its permissions; another hard
// link keeps the old file, and a symbolic link stays a link to the file it
// leads to, which is the one replaced. A new output gets 0666 less the
// umask, as any new file.
TEST_F(CommandLineTest, ExistingOutputIsReplaced) {
  namespace fs = std::filesystem;
  const std::string old_output = kOldImportFile;
  WriteFile("in.txt", "\"Soup\"\r\n");
  ASSERT_EQ(Run({"in.txt", "expected.dkf"}).status, 0);
  WriteFile("out.dkf", old_output);
  fs::permissions(Path("out.dkf"), fs::perms::owner_read |
                                       fs::perms::owner_write |
                                       fs::perms::group_read);
  fs::create_hard_link(Path("out.dkf"), Path("other.dkf"));
  fs::create_directory(Path("sub"));
  WriteFile("sub/target.dkf", old_output);
  fs::create_symlink("sub/target.dkf", Path("link.dkf"));
  fs::create_symlink("sub/new.dkf", Path("dangling.dkf"));
  // Windows has neither permission bits nor a link's target to create: the
  // replacement keeps the old file's security, and a dangling link is
  // replaced as a name of its own.
  const bool posix = !TestsWindowsProgram();
  for (const char* name : {"out.dkf", "link.dkf", "dangling.dkf"}) {
    if (!posix && name == std::string_view("dangling.dkf")) continue;
    RunResult result = Run({"in.txt", name});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "1-Soup\r\nEnd of File!\r\n");
  }
  EXPECT_EQ(ReadFile("out.dkf"), ReadFile("expected.dkf"));
  EXPECT_EQ(ReadFile("other.dkf"), old_output);
  EXPECT_TRUE(fs::is_symlink(Path("link.dkf")));
  EXPECT_EQ(ReadFile("sub/target.dkf"), ReadFile("expected.dkf"));
  EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
  if (!posix) return;
  EXPECT_EQ(Permissions(Path("out.dkf")), fs::perms::owner_read |
                                              fs::perms::owner_write |
                                              fs::perms::group_read);
  EXPECT_TRUE(fs::is_symlink(Path("dangling.dkf")));
  EXPECT_EQ(ReadFile("sub/new.dkf"), ReadFile("expected.dkf"));
  mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(static_cast<unsigned>(Permissions(Path("expected.dkf"))),
            0666u & ~mask);
}

// A folder that may not be written, with an output that may: no temporary
// file can be made, and the run is refused before it reads the input,
// leaving the output as it was; a new output cannot be made there either.
TEST_F(CommandLineTest, OutputInReadOnlyFolderIsRefusedAndKept) {
  if (TestsWindowsProgram()) {
    GTEST_SKIP() << "a folder's permission bits: Windows has its ACLs, "
                    "which Wine does not keep";
  }
  namespace fs = std::filesystem;
  const fs::perms read_only_folder =
      fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
  const std::string old_output = kOldImportFile;
  WriteFile("in.txt", "\"Soup\"\r\n");
  fs::create_directory(Path("ro"));
  WriteFile("ro/out.dkf", old_output);
  fs::permissions(Path("ro/out.dkf"), fs::perms::all);
  fs::permissions(Path("ro"), read_only_folder);
  RunResult existing =
      Run({"in.txt", "ro/out.dkf"}, {.obey_permissions_if_root = true});
  RunResult refused =
      Run({"in.txt", "ro/new.dkf"}, {.obey_permissions_if_root = true});
  fs::permissions(Path("ro"), fs::perms::owner_all);
  for (const auto& [result, name] :
       {std::pair{existing, "ro/out.dkf"}, std::pair{refused, "ro/new.dkf"}}) {
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, Banner() + "DK file name (" + name +
                              ") invalid!\r\n"
                              "rcpcnv: cannot create a temporary file beside " +
                              name + ": Permission denied\r\n");
    EXPECT_EQ(result.out, "");
  }
  EXPECT_EQ(ReadFile("ro/out.dkf"), old_output);
  EXPECT_FALSE(Exists("ro/new.dkf"));
  EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
}

// A name in any language, and a path far beyond the 260 characters that
// Windows once allowed, convert as any other, and the console names them
// as given.
TEST_F(CommandLineTest, NamesInAnyLanguageAndLongPathsConvert) {
  const std::string input = "\"Soup\",\"\",\"Soups\"\r\n";
  WriteFile("in.txt", input);
  ASSERT_EQ(Run({"in.txt", "expected.dkf"}).status, 0);
  // Three parts of 120 characters and two slashes make 362, past the 260 limit, while each part
  // stays below the usual 255 for a single name.
  const std::string part(120, 'a');
  const std::string deep = part + "/" + part + "/" + part;
  std::filesystem::create_directories(Path(deep));
  for (const auto& [in, out] : {std::pair<std::string, std::string>{
                                    "Crème brûlée.txt", "Crème brûlée.dkf"},
                                {deep + "/in.txt", deep + "/out.dkf"}}) {
    SCOPED_TRACE(in);
    WriteFile(in, input);
    RunResult result = Run({in, out});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, ConvertingConsole(in, out));
    // The name must not influence the content, so both pairs are compared with the output made
    // under plain names.
    EXPECT_EQ(ReadFile(out), ReadFile("expected.dkf"));
    EXPECT_EQ(ReadFile(in), input);
  }
}

TEST_F(CommandLineTest, ReadOnlyInputIsConverted) {
  WriteFile("in.txt", "\"Soup\"\r\n");
  // Without write permission the conversion works only if the input is opened for reading alone; a
  // user such as root, who is not bound by the bits, would not notice the difference.
  std::filesystem::permissions(Path("in.txt"),
                               std::filesystem::perms::owner_read);
  RunResult result = Run({"in.txt", "out.dkf"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, ConvertingConsole("in.txt", "out.dkf"));
}

// Bytes from the input or the arguments that a terminal would take as
// commands (here: set the window title, clear the screen, a line break in
// a name) reach a terminal as '?', and a file or pipe exactly as they are.
TEST_F(CommandLineTest, ControlBytesReachATerminalAsQuestionMarks) {
  if (TestsWindowsProgram()) {
    GTEST_SKIP() << "a terminal: Wine puts a console of its own in front of "
                    "it, which redraws the screen with codes of its own";
  }
  WriteFile("in.txt",
            "\"\x1b]0;owned\x07Soup\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
            "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"1 \x1b[ soup\"\r\n"
            "\"\x1b[2JStew\x7f\"\r\n");
  const std::string output = "out\x1b[2J\n.dkf";
  const std::string screen_clear = "\x1b[H\x1b[2J";
  const std::string progress =
      "1-?]0;owned?Soup\r\n"
      " Invalid unit (?[) changed to \"ea\".\r\n"
      "      1 ea ?[ soup\r\n"
      "2-?[2JStew?\r\n"
      "End of File!\r\n";
  RunResult both = Run({"in.txt", output},
                       {.stdout_terminal = true, .stderr_terminal = true});
  EXPECT_EQ(both.status, 0);
  EXPECT_EQ(
      both.terminal,
      screen_clear + ConvertingConsole("in.txt", "out?[2J?.dkf") + progress);

  RunResult files = Run({"in.txt", output});
  EXPECT_EQ(files.status, 0);
  EXPECT_EQ(files.err, ConvertingConsole("in.txt", output));
  EXPECT_EQ(files.out,
            "1-\x1b]0;owned\x07Soup\r\n"
            " Invalid unit (\x1b[) changed to \"ea\".\r\n"
            "      1 ea \x1b[ soup\r\n"
            "2-\x1b[2JStew\x7f\r\n"
            "End of File!\r\n");

  // An output that is the terminal itself is shown as the progress is.
  RunResult shown = Run({"in.txt", "/dev/stdout"}, {.stdout_terminal = true});
  EXPECT_EQ(shown.status, 0);
  EXPECT_EQ(shown.terminal.find_first_of("\x1b\x07\x7f"), std::string::npos)
      << shown.terminal;
  EXPECT_NE(shown.terminal.find("Title: ?]0;owned?Soup\r\n"), std::string::npos)
      << shown.terminal;

  // The console alone on the terminal, and a name refused there.
  RunResult console =
      Run({"no\x1bsuch.txt", output}, {.stderr_terminal = true});
  EXPECT_EQ(console.status, 1);
  EXPECT_EQ(console.terminal,
            screen_clear + Banner() +
                "MKC file name (no?such.txt) invalid!\r\n"
                "rcpcnv: cannot open no?such.txt: No such file or "
                "directory\r\n");
}

// The C1 controls, which an 8-bit terminal takes as ESC sequences, reach a
// terminal as '?': in a UTF-8 locale the characters U+0080 to U+009F (bytes
// C2 80 to C2 9F), in any other the bytes 0x80 to 0x9F; a file still gets
// the exact bytes.
TEST_F(CommandLineTest, C1ControlsReachATerminalAsQuestionMarks) {
  if (TestsWindowsProgram()) {
    GTEST_SKIP() << "a terminal: Wine puts a console of its own in front of "
                    "it, which redraws the screen with codes of its own";
  }
  WriteFile("in.txt",
            "\"E\xc2\x9d"
            "0;PWNED\xc2\x9c"
            "F \xc2\x85\xc3\xa9\"\r\n"
            "\"E\x9d"
            "0;PWNED\x9c"
            "F \x9b\xe2\x80\x99\"\r\n");
  struct Case {
    const char* locale;
    std::string progress;
  };
  const Case cases[] = {
      {"C.UTF-8",
       "1-E?0;PWNED?F ?\xc3\xa9\r\n"
       "2-E\x9d"
       "0;PWNED\x9c"
       "F \x9b\xe2\x80\x99\r\n"
       "End of File!\r\n"},
      {"C",
       "1-E\xc2?0;PWNED\xc2?F \xc2?\xc3\xa9\r\n"
       "2-E?0;PWNED?F ?\xe2??\r\n"
       "End of File!\r\n"},
  };
  const char* saved = std::getenv("LC_ALL");
  const std::string saved_value = saved == nullptr ? "" : saved;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    ASSERT_EQ(::setenv("LC_ALL", c.locale, 1), 0);
    RunResult shown = Run({"in.txt", "out.dkf"}, {.stdout_terminal = true});
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.terminal, c.progress);
  }
  if (saved == nullptr) {
    ::unsetenv("LC_ALL");
  } else {
    ::setenv("LC_ALL", saved_value.c_str(), 1);
  }
  RunResult files = Run({"in.txt", "out.dkf"});
  EXPECT_EQ(files.out,
            "1-E\xc2\x9d"
            "0;PWNED\xc2\x9c"
            "F \xc2\x85\xc3\xa9\r\n"
            "2-E\x9d"
            "0;PWNED\x9c"
            "F \x9b\xe2\x80\x99\r\n"
            "End of File!\r\n");
}

}  // namespace
}  // namespace rcpcnv::testing
