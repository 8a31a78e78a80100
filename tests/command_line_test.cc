// The command line: usage rules, the /t switch and the file-name errors.

#include <string>
#include <vector>

#include "run_program.h"

namespace rcpcnv::testing {
namespace {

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
  const std::vector<std::vector<std::string>> cases = {
      {}, {"in.txt"}, {"", "out.dkf"}, {"in.txt", ""}, {"?", "out.dkf"},
  };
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

TEST_F(CommandLineTest, QuestionMarkAsSecondArgumentIsTheOutputName) {
  WriteFile("in.txt", "");
  RunResult result = Run({"in.txt", "?"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, ConvertingConsole("in.txt", "?"));
  EXPECT_TRUE(Exists("?"));
}

TEST_F(CommandLineTest, MissingInputIsRefusedBeforeTheOutputIsCreated) {
  RunResult result = Run({"nosuch.txt", "out.dkf"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, Banner() + "MKC file name (nosuch.txt) invalid!\r\n");
  EXPECT_EQ(result.out, "");
  EXPECT_FALSE(Exists("out.dkf"));
}

TEST_F(CommandLineTest, DirectoriesAreRefusedAsInputAndOutput) {
  std::filesystem::create_directory(Path("folder"));
  WriteFile("in.txt", "\"Soup\"\r\n");
  RunResult as_input = Run({"folder", "out.dkf"});
  EXPECT_EQ(as_input.status, 1);
  EXPECT_EQ(as_input.err, Banner() + "MKC file name (folder) invalid!\r\n");
  EXPECT_FALSE(Exists("out.dkf"));

  RunResult as_output = Run({"in.txt", "folder"});
  EXPECT_EQ(as_output.status, 1);
  EXPECT_EQ(as_output.err, Banner() + "DK file name (folder) invalid!\r\n");
}

TEST_F(CommandLineTest, OutputInMissingFolderIsRefused) {
  WriteFile("in.txt", "\"Soup\"\r\n");
  RunResult result = Run({"in.txt", "nosuch/out.dkf"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            Banner() + "DK file name (nosuch/out.dkf) invalid!\r\n");
  EXPECT_EQ(result.out, "");
}

TEST_F(CommandLineTest, OutputThatIsTheInputIsRefusedAndTheInputKept) {
  const std::string input = "\"Soup\",\"\",\"Soups\"\r\n\"Stew\"\r\n";
  WriteFile("in.txt", input);
  std::filesystem::create_hard_link(Path("in.txt"), Path("hard.txt"));
  std::filesystem::create_symlink("in.txt", Path("soft.txt"));
  for (std::string name : {"in.txt", "./in.txt", "hard.txt", "soft.txt"}) {
    SCOPED_TRACE(name);
    RunResult result = Run({"in.txt", name});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              Banner() + "DK file name (" + name + ") invalid!\r\n");
    EXPECT_EQ(ReadFile("in.txt"), input);
  }
  // The same holds when the input is named through the link.
  RunResult result = Run({"soft.txt", "in.txt"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(ReadFile("in.txt"), input);
}

TEST_F(CommandLineTest, InputNamedThroughSymlinkIsConverted) {
  const std::string input = "\"Soup\",\"\",\"Soups\"\r\n\"Stew\"\r\n";
  WriteFile("in.txt", input);
  std::filesystem::create_symlink("in.txt", Path("soft.txt"));
  ASSERT_EQ(Run({"in.txt", "direct.dkf"}).status, 0);
  RunResult result = Run({"soft.txt", "linked.dkf"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, ConvertingConsole("soft.txt", "linked.dkf"));
  EXPECT_EQ(result.out, "1-Soup\r\n2-Stew\r\nEnd of File!\r\n");
  EXPECT_EQ(ReadFile("linked.dkf"), ReadFile("direct.dkf"));
  EXPECT_EQ(ReadFile("in.txt"), input);
}

TEST_F(CommandLineTest, ExistingOutputIsReplaced) {
  WriteFile("in.txt", "");
  WriteFile("out.dkf", "old recipes that are longer than the new output");
  RunResult result = Run({"in.txt", "out.dkf"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(ReadFile("out.dkf"), "");
}

TEST_F(CommandLineTest, ReadOnlyInputIsConverted) {
  WriteFile("in.txt", "\"Soup\"\r\n");
  std::filesystem::permissions(Path("in.txt"),
                               std::filesystem::perms::owner_read);
  RunResult result = Run({"in.txt", "out.dkf"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, ConvertingConsole("in.txt", "out.dkf"));
}

}  // namespace
}  // namespace rcpcnv::testing
