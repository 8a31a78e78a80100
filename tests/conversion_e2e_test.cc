// Whole conversions: what the progress stream and the output file receive.

#include "run_program.h"

namespace rcpcnv::testing {
namespace {

using ConversionE2eTest = ProgramTest;

TEST_F(ConversionE2eTest, EmptyInputGivesEmptyOutputAndEndOfFile) {
  WriteFile("in.txt", "");
  RunResult result = Run({"in.txt", "out.dkf"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, ConvertingConsole("in.txt", "out.dkf"));
  EXPECT_EQ(result.out, "End of File!\r\n");
  EXPECT_TRUE(Exists("out.dkf"));
  EXPECT_EQ(ReadFile("out.dkf"), "");
}

TEST_F(ConversionE2eTest, InputNotBeginningWithQuoteIsRefused) {
  WriteFile("in.txt", "Title,Category\r\n\"Soup\"\r\n");
  RunResult result = Run({"in.txt", "out.dkf"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, ConvertingConsole("in.txt", "out.dkf"));
  EXPECT_EQ(result.out,
            "ERROR: File is not an MKC Text file.\r\n"
            "       Use the MKC \"File Maintenance\" and \"Create Text File\" "
            "options first.\r\n");
  EXPECT_TRUE(Exists("out.dkf"));
  EXPECT_EQ(ReadFile("out.dkf"), "");
}

TEST_F(ConversionE2eTest, EveryRecordIsCountedOnTheProgressStream) {
  // The third line is only CR LF and still counts; the end-of-file mark
  // after the last line opens no field and does not.
  WriteFile("in.txt", "\"\"\r\n\"\"\r\n\r\n\"\"\r\n\x1a");
  RunResult result = Run({"in.txt", "out.dkf"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out.substr(0, 16), "1-\r\n2-\r\n3-\r\n4-\r\n");
  EXPECT_EQ(result.out.substr(result.out.size() - 14), "End of File!\r\n");
}

}  // namespace
}  // namespace rcpcnv::testing
