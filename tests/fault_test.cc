// Failures of the streams and files while the run goes on: each must end the
// run with status 2 and a message naming what failed, never with success.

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
}

TEST_F(FaultTest, OutputOnFullDevice) {
  WriteFile("in.txt", kOneRecipe);
  RunResult result = Run({"in.txt", "/dev/full"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err,
            ConvertingConsole("in.txt", "/dev/full") +
                "rcpcnv: cannot write /dev/full: No space left on device\r\n");
}

}  // namespace
}  // namespace rcpcnv::testing
