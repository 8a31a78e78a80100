// The list of what a run changed, asked for with RCPCNV_CHANGES: on
// standard error after the console's lines, with everything else the run
// writes as it is without it.

#include <stdlib.h>

#include <string>

#include "run_program.h"

namespace rcpcnv::testing {
namespace {

// Sets RCPCNV_CHANGES for the programs a test runs, and unsets it after.
class ChangeListTest : public ProgramTest {
 protected:
  void TearDown() override { unsetenv("RCPCNV_CHANGES"); }
  void AskForChanges(const char* value) { setenv("RCPCNV_CHANGES", value, 1); }
};

// Two recipes, the first with rewrites of three kinds, the second with none.
const std::string kExport =
    "\"Beef Stew\",\"\",\"Main Dishes\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
    "\"\",\"\",\"Simmer.\",\"\",\"6\",\"2 pints water\",\"1 lb beef\"\r\n"
    "\"Toast\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
    "\"\",\"2\",\"1 c milk\"\r\n";

TEST_F(ChangeListTest, ListFollowsTheConsoleAndChangesNothingElse) {
  WriteFile("in.txt", kExport);
  const RunResult plain = Run({"in.txt", "plain.dkf"});
  AskForChanges("1");
  const RunResult listed = Run({"in.txt", "listed.dkf"});
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(listed.out, plain.out);
  EXPECT_EQ(ReadFile("listed.dkf"), ReadFile("plain.dkf"));
  EXPECT_EQ(plain.err, ConvertingConsole("in.txt", "plain.dkf"));
  EXPECT_EQ(listed.err,
            ConvertingConsole("in.txt", "listed.dkf") +
                "Recipe 1, Beef Stew: category \"Main Dishes\" became "
                "category \"Main\": a category keeps only its first word\r\n"
                "Recipe 1, Beef Stew: 2 pints water became 2 pn Water: pn is "
                "a pinch\r\n"
                "2 changes:\r\n"
                "  1 Unit codes that mean something else\r\n"
                "  1 Categories cut\r\n");
}

TEST_F(ChangeListTest, EmptyVariableAsksForNothing) {
  WriteFile("in.txt", kExport);
  AskForChanges("");
  const RunResult result = Run({"in.txt", "out.dkf"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, ConvertingConsole("in.txt", "out.dkf"));
}

TEST_F(ChangeListTest, RunWithoutChangesSaysSo) {
  WriteFile("in.txt", "\"Toast\"\r\n");
  AskForChanges("yes");
  const RunResult result = Run({"in.txt", "out.dkf"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, ConvertingConsole("in.txt", "out.dkf") +
                            "No recipe was changed.\r\n");
}

// A refused input gets no counts: nothing was converted.
TEST_F(ChangeListTest, RefusedInputGetsNoCounts) {
  WriteFile("in.txt", "Title\r\n");
  AskForChanges("1");
  const RunResult result = Run({"in.txt", "out.dkf"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, ConvertingConsole("in.txt", "out.dkf"));
  EXPECT_FALSE(Exists("out.dkf"));
}

// The list holds titles and ingredients from the export: on a terminal,
// bytes it would take as commands show as '?', as on the progress stream.
TEST_F(ChangeListTest, ControlBytesReachATerminalAsQuestionMarks) {
  if (TestsWindowsProgram()) {
    GTEST_SKIP() << "a terminal: Wine puts a console of its own in front of "
                    "it, which redraws the screen with codes of its own";
  }
  WriteFile("in.txt",
            "\"\x1b[2JSoup\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
            "\"\",\"\",\"\",\"\",\"\",\"2 pints \x1b]0;x\x07water\"\r\n");
  AskForChanges("1");
  const RunResult result =
      Run({"in.txt", "out.dkf"}, {.stderr_terminal = true});
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.terminal.ends_with(
      "Converting in.txt -----> out.dkf\r\n\r\n"
      "Recipe 1, ?[2JSoup: 2 pints ?]0;x?water became 2 pn ?]0;x?water: pn "
      "is a pinch\r\n"
      "1 change:\r\n"
      "  1 Unit codes that mean something else\r\n"))
      << result.terminal;
}

}  // namespace
}  // namespace rcpcnv::testing
