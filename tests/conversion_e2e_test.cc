// Whole conversions: what the progress stream and the output file receive.

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "run_program.h"

namespace rcpcnv::testing {
namespace {

using ConversionE2eTest = ProgramTest;

// Each test writes an input into its folder with WriteFile, runs the program on it with Run, and
// compares the exit status, standard error, standard output and output file with literal text or
// with another run's result. The announcement built by ConvertingConsole is expected on standard
// error, while the numbered titles, unit warnings and the closing "End of File!" are expected on
// standard output. Record builds MKC lines for the tests that care about particular fields. Line
// ends are compared as CR LF, so a change to a single byte of the format shows up here.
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
  // Every record gets 50 fields, so an unnamed field is present as an empty pair of quotes rather
  // than missing.
  std::vector<std::string> texts(50);
  for (const auto& [number, text] : fields) {
    // Field numbers count from 1 and must stay within 1 to 50, since the index is not checked. If
    // a number is given twice, the later text wins.
    texts[static_cast<std::size_t>(number - 1)] = text;
  }
  std::string line;
  for (const std::string& text : texts) line += "\"" + text + "\",";
  // The loop leaves a comma after the last field; it is overwritten with CR, and LF follows. A
  // record thus has 49 commas and ends in CR LF. Texts go in unescaped.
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
  // Both letter cases must give the same result: "CHICKEN SOUP" becomes "Chicken soup", while "
  // apple PIE" becomes " apple pie" because its first character is the space.
  for (std::string option : {"/t", "/T"}) {
    SCOPED_TRACE(option);
    RunResult lowered = Run({"in.txt", "out.dkf", option});
    EXPECT_EQ(lowered.status, 0);
    EXPECT_EQ(lowered.out,
              "1-Chicken soup\r\n2-3 bean salad\r\n3-\r\n4- apple pie\r\n"
              "End of File!\r\n");
    // The changed title must reach the output file too, not just the progress line.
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

// The Chicken Soup recipe, the first of the bundled example collection. Its
// record and what the program makes of it are kept once, in the golden
// family case (tests/golden/family.*): the record is that collection's
// first line, and its block and progress lines are the first of the case's
// output and progress.
struct ChickenSoup {
  std::string record;
  std::string block;
  std::string progress;
};

std::string ReadGoldenFile(const std::string& name) {
  std::ifstream file(
      std::filesystem::path(RCPCNV_SOURCE_DIR) / "tests/golden" / name,
      std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

ChickenSoup ReadChickenSoup() {
  const std::string input = ReadGoldenFile("family.txt");
  const std::string output = ReadGoldenFile("family.dkf");
  const std::string progress = ReadGoldenFile("family.progress");
  constexpr std::string_view kBlockEnd = "-----\r\n";
  constexpr std::string_view kSecondRecipe = "\r\n2-";
  return {input.substr(0, input.find('\n') + 1),
          output.substr(0, output.find(kBlockEnd) + kBlockEnd.size()),
          progress.substr(0, progress.find(kSecondRecipe) + 2)};
}

// A record gives the block and the warning it gives in its collection,
// alone and after another recipe: nothing of a recipe depends on the ones
// before it.
TEST_F(ConversionE2eTest, ChickenSoupRecordGivesItsBlockAndOneWarning) {
  const ChickenSoup soup = ReadChickenSoup();
  ASSERT_EQ(soup.record.rfind("\"Chicken Soup\",", 0), 0u) << soup.record;
  ASSERT_EQ(soup.progress.rfind("1-Chicken Soup\r\n"
                                " Invalid unit (bo) changed to \"ea\".\r\n",
                                0),
            0u)
      << soup.progress;
  WriteFile("in.txt", soup.record);
  RunResult alone = Run({"in.txt", "out.dkf"});
  EXPECT_EQ(alone.status, 0);
  EXPECT_EQ(alone.out, soup.progress + "End of File!\r\n");
  EXPECT_EQ(ReadFile("out.dkf"), soup.block);

  // A recipe first that fills more of the store than the soup does: three
  // categories, more ingredients, a warning of its own, more directions.
  const std::string before = Record({{1, "Winter Stew"},
                                     {3, "Main"},
                                     {4, "beef"},
                                     {5, "Winter"},
                                     {13, "Brown the beef in the oil."},
                                     {14, "Add everything else and simmer."},
                                     {15, "8"},
                                     {16, "2 lb beef"},
                                     {17, "1 T oil"},
                                     {18, "4 md potatoes"},
                                     {19, "3 carrots"},
                                     {20, "2 c water"},
                                     {21, "1 t salt"},
                                     {22, "1 t pepper"},
                                     {23, "1 jug cider"},
                                     {24, "1 bay leaf"},
                                     {32, "Serve hot."},
                                     {33, "Keeps for a week."}});
  WriteFile("after.txt", before + soup.record);
  RunResult after = Run({"after.txt", "after.dkf"});
  EXPECT_EQ(after.status, 0);
  const std::string progress =
      "2-" + soup.progress.substr(2) + "End of File!\r\n";
  ASSERT_GE(after.out.size(), progress.size());
  EXPECT_EQ(after.out.substr(after.out.size() - progress.size()), progress);
  const std::string output = ReadFile("after.dkf");
  ASSERT_GT(output.size(), soup.block.size());
  EXPECT_EQ(output.substr(output.size() - soup.block.size()), soup.block);
}

// Past 2 GiB a file needs 64-bit offsets, which a 32-bit build gets only by
// asking for them. The hole reads as zero bytes, which stand before the
// second record's first quote and are dropped, so the input converts as its
// two records do alone.
TEST_F(ConversionE2eTest, InputLargerThan2GiBConvertsOn32BitTargets) {
  // The test's own pointer size stands for that of the program under test.
  if (sizeof(void*) >= 8) {
    GTEST_SKIP() << "64-bit offsets are the only ones on a 64-bit target";
  }
  // These records stop after 16 fields. As in Record's numbering, field 13 holds the directions,
  // 15 the servings and 16 the first ingredient.
  const std::string first =
      "\"Soup\",\"\",\"Soups\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
      "\"\",\"\",\"Boil.\",\"\",\"4\",\"1 c water\"\r\n";
  const std::string second =
      "\"Stew\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
      "\"\",\"\",\"Simmer.\",\"\",\"2\",\"2 lb beef\"\r\n";
  WriteFile("small.txt", first + second);
  // The two records without a hole between them give the reference for the large run.
  RunResult small = Run({"small.txt", "small.dkf"});
  ASSERT_EQ(small.status, 0);

  // This is 2147487744, past the largest signed 32-bit offset, 2147483647. The shift is done in
  // off_t because a plain int could not hold its result.
  const off_t second_at = (off_t{1} << 31) + 4096;
  int big = ::open(Path("big.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(big, 0);
  // Writing at chosen offsets leaves the gap unwritten, so a file system with sparse files need
  // not store 2 GiB. A short write fails the comparison as well as an error does.
  ASSERT_EQ(::pwrite(big, first.data(), first.size(), 0),
            static_cast<ssize_t>(first.size()));
  ASSERT_EQ(::pwrite(big, second.data(), second.size(), second_at),
            static_cast<ssize_t>(second.size()));
  ASSERT_EQ(::close(big), 0);

  RunResult result = Run({"big.txt", "big.dkf"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, ConvertingConsole("big.txt", "big.dkf"));
  // Equal progress shows that the zero bytes add no record and no warning.
  EXPECT_EQ(result.out, small.out);
  EXPECT_EQ(ReadFile("big.dkf"), ReadFile("small.dkf"));
}

}  // namespace
}  // namespace rcpcnv::testing
