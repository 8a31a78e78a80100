// The fault matrix. Failures of the streams and files while the run goes on
// must end the run with status 2 and a message naming what failed, never
// with success; inputs of unusual shape must still give a well-formed
// result. Either way the input is left as it was.

#include <string>

#include "run_program.h"

namespace rcpcnv::testing {
namespace {

using FaultTest = ProgramTest;

const char kOneRecipe[] = "\"Soup\",\"\",\"Soups\"\r\n";

TEST_F(FaultTest, ProgressStreamOnFullDevice) {
  WriteFile("in.txt", kOneRecipe);
  RunResult result =
      Run({"in.txt", "out.dkf"}, {.stdout_to = Stdout::kDevFull});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err,
            ConvertingConsole("in.txt", "out.dkf") +
                "rcpcnv: cannot write standard output: No space left on "
                "device\r\n");
  EXPECT_EQ(ReadFile("in.txt"), kOneRecipe);
}

TEST_F(FaultTest, StandardOutputClosed) {
  WriteFile("in.txt", kOneRecipe);
  RunResult result = Run({"in.txt", "out.dkf"}, {.stdout_to = Stdout::kClosed});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, ConvertingConsole("in.txt", "out.dkf") +
                            "rcpcnv: cannot write standard output: Bad file "
                            "descriptor\r\n");
  EXPECT_EQ(ReadFile("in.txt"), kOneRecipe);
}

TEST_F(FaultTest, StandardErrorClosed) {
  WriteFile("in.txt", kOneRecipe);
  RunResult result = Run({"in.txt", "out.dkf"}, {.close_stderr = true});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_FALSE(Exists("out.dkf"));
  EXPECT_EQ(ReadFile("in.txt"), kOneRecipe);
}

TEST_F(FaultTest, OutputOnFullDevice) {
  WriteFile("in.txt", kOneRecipe);
  RunResult result = Run({"in.txt", "/dev/full"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err,
            ConvertingConsole("in.txt", "/dev/full") +
                "rcpcnv: cannot write /dev/full: No space left on device\r\n");
  EXPECT_EQ(ReadFile("in.txt"), kOneRecipe);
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

}  // namespace
}  // namespace rcpcnv::testing
