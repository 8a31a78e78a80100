// Whole conversions: what the progress stream and the output file receive.

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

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
  WriteFile("old.dkf", kOldImportFile);
  RunResult result = Run({"in.txt", "out.dkf"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, ConvertingConsole("in.txt", "out.dkf"));
  EXPECT_EQ(result.out,
            "ERROR: File is not an MKC Text file.\r\n"
            "       Use the MKC \"File Maintenance\" and \"Create Text File\" "
            "options first.\r\n");
  // No output is left behind, and an existing one keeps its bytes.
  EXPECT_FALSE(Exists("out.dkf"));
  EXPECT_EQ(Run({"in.txt", "old.dkf"}).status, 1);
  EXPECT_EQ(ReadFile("old.dkf"), kOldImportFile);
}

TEST_F(ConversionE2eTest, EveryRecordIsCountedOnTheProgressStream) {
  // The third to fifth lines open no field (only CR LF; blanks and an
  // end-of-file mark; bytes but no quote) and still count, each an empty
  // recipe; the end-of-file mark after the last line end opens no field
  // and does not.
  WriteFile("in.txt", "\"\"\r\n\"\"\r\n\r\n  \x1a\r\nno quote\n\"\"\r\n\x1a");
  RunResult result = Run({"in.txt", "out.dkf"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out.substr(0, 27),
            "1-\r\n2-\r\n3-\r\n4-\r\n5-\r\n6-\r\nEnd");
  EXPECT_EQ(result.out.substr(result.out.size() - 14), "End of File!\r\n");
}

// One MKC record: `fields` maps field numbers to texts; the others are empty.
std::string Record(const std::vector<std::pair<int, std::string>>& fields) {
  std::vector<std::string> texts(50);
  for (const auto& [number, text] : fields) {
    texts[static_cast<std::size_t>(number - 1)] = text;
  }
  std::string line;
  for (const std::string& text : texts) line += "\"" + text + "\",";
  line.back() = '\r';
  return line + "\n";
}

TEST_F(ConversionE2eTest, ProgressLinesShowTheTitlesWithAndWithoutSlashT) {
  WriteFile("in.txt", Record({{1, "CHICKEN SOUP"}}) +
                          Record({{1, "3 bean Salad"}}) + Record({}) +
                          Record({{1, " apple PIE"}}));
  RunResult plain = Run({"in.txt", "out.dkf"});
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.out,
            "1-CHICKEN SOUP\r\n2-3 bean Salad\r\n3-\r\n4- apple PIE\r\n"
            "End of File!\r\n");
  for (std::string option : {"/t", "/T"}) {
    SCOPED_TRACE(option);
    RunResult lowered = Run({"in.txt", "out.dkf", option});
    EXPECT_EQ(lowered.status, 0);
    EXPECT_EQ(lowered.out,
              "1-Chicken soup\r\n2-3 bean salad\r\n3-\r\n4- apple pie\r\n"
              "End of File!\r\n");
    EXPECT_NE(ReadFile("out.dkf").find("     Title: Chicken soup\r\n"),
              std::string::npos);
  }
  // Any other third argument, or /t in fourth place, leaves titles alone.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{
           {"in.txt", "out.dkf", "-t"},
           {"in.txt", "out.dkf", "t"},
           {"in.txt", "out.dkf", "/x"},
           {"in.txt", "out.dkf", "/tt"},
           {"in.txt", "out.dkf", "x", "/t"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    EXPECT_EQ(Run(args).out, plain.out);
  }
}

TEST_F(ConversionE2eTest, ChickenSoupRecordGivesItsBlockAndOneWarning) {
  WriteFile("in.txt",
            Record({{1, "Chicken Soup"},
                    {3, "soups"},
                    {4, "POULTRY"},
                    {5, "BLANK"},
                    {13, "Boil the chicken in 8 cups of water for one hour."},
                    {14, "Add the vegetables and cook until tender, about 20"},
                    {15, "6"},
                    {16, "3 lb chicken pieces"},
                    {17, "1-1/2 c diced carrots"},
                    {18, "2 cloves garlic -minced"},
                    {19, "1 med onion, chopped"},
                    {20, "1 Tbsp parsley"},
                    {21, "0 x salt to taste"},
                    {22, "1 box noodles"},
                    {32, "minutes. Season to taste."}}));
  RunResult result = Run({"in.txt", "out.dkf"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "1-Chicken Soup\r\n"
            " Invalid unit (bo) changed to \"ea\".\r\n"
            "      1 ea Box noodles\r\n"
            "End of File!\r\n");
  EXPECT_EQ(ReadFile("out.dkf"),
            "----- Recipe in Dish-Keeper v6.2 Importable Format\r\n"
            "\r\n"
            "     Title: Chicken Soup\r\n"
            "Categories: Soups Poultry \r\n"
            "  Servings: 6\r\n"
            "\r\n"
            "      3 lb Chicken pieces\r\n"
            "  1 1/2 c  Diced carrots\r\n"
            "      2 ea cl Garlic;minced\r\n"
            "      1 ea Med Onion, chopped\r\n"
            "      1 T  Parsley\r\n"
            "      1 x  Salt to taste\r\n"
            "      1 ea Box noodles\r\n"
            "\r\n"
            "  Boil the chicken in 8 cups of water for one hour. Add the "
            "vegetables and\r\n"
            "  cook until tender, about 20 minutes. Season to taste.\r\n"
            "-----\r\n");
}

// Past 2 GiB a file needs 64-bit offsets, which a 32-bit build gets only by
// asking for them. The hole reads as zero bytes, which stand before the
// second record's first quote and are dropped, so the input converts as its
// two records do alone.
TEST_F(ConversionE2eTest, InputLargerThan2GiBConvertsOn32BitTargets) {
  if (sizeof(void*) >= 8) {
    GTEST_SKIP() << "64-bit offsets are the only ones on a 64-bit target";
  }
  const std::string first =
      "\"Soup\",\"\",\"Soups\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
      "\"\",\"\",\"Boil.\",\"\",\"4\",\"1 c water\"\r\n";
  const std::string second =
      "\"Stew\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
      "\"\",\"\",\"Simmer.\",\"\",\"2\",\"2 lb beef\"\r\n";
  WriteFile("small.txt", first + second);
  RunResult small = Run({"small.txt", "small.dkf"});
  ASSERT_EQ(small.status, 0);

  const off_t second_at = (off_t{1} << 31) + 4096;
  int big = ::open(Path("big.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(big, 0);
  ASSERT_EQ(::pwrite(big, first.data(), first.size(), 0),
            static_cast<ssize_t>(first.size()));
  ASSERT_EQ(::pwrite(big, second.data(), second.size(), second_at),
            static_cast<ssize_t>(second.size()));
  ASSERT_EQ(::close(big), 0);

  RunResult result = Run({"big.txt", "big.dkf"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, ConvertingConsole("big.txt", "big.dkf"));
  EXPECT_EQ(result.out, small.out);
  EXPECT_EQ(ReadFile("big.dkf"), ReadFile("small.dkf"));
}

}  // namespace
}  // namespace rcpcnv::testing
