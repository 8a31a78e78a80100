// The golden cases: every collection in tests/golden converted by the
// program as a user runs it, without and with /t, against the bytes kept
// beside it (tests/golden/README.md says how to add one).

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"

namespace rcpcnv::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kGoldenFolder = fs::path(RCPCNV_SOURCE_DIR) / "tests/golden";

// The names of the cases, NAME for each NAME.txt, in order.
std::vector<std::string> CaseNames() {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry :
       fs::directory_iterator(kGoldenFolder)) {
    if (entry.path().extension() == ".txt") {
      names.push_back(entry.path().stem().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The bytes of the golden file `name`, or nothing when there is none.
bool ReadGolden(const std::string& name, std::string* bytes) {
  std::ifstream file(kGoldenFolder / name, std::ios::binary);
  if (!file) return false;
  std::ostringstream read;
  read << file.rdbuf();
  *bytes = read.str();
  return true;
}

using GoldenTest = ProgramTest;

// Each NAME.txt is converted in a folder of its own, as NAME.txt into
// NAME.dkf; the output must be NAME.dkf and standard output NAME.progress
// (NAME.t.dkf and NAME.t.progress with /t), and the run must end with
// status 0. A case without NAME.dkf is one the program refuses: status 1,
// and no output left behind.
TEST_F(GoldenTest, EveryCaseConvertsToItsKeptBytes) {
  const std::vector<std::string> names = CaseNames();
  ASSERT_FALSE(names.empty()) << "no cases in " << kGoldenFolder;
  for (const std::string& name : names) {
    std::string input;
    ASSERT_TRUE(ReadGolden(name + ".txt", &input));
    for (const std::string option : {"", "/t"}) {
      const std::string kept = option.empty() ? name : name + ".t";
      SCOPED_TRACE(name + ".txt " + option);
      const std::string in = name + ".txt";
      const std::string out = name + ".dkf";
      std::filesystem::remove(Path(out));
      WriteFile(in, input);
      std::vector<std::string> args = {in, out};
      if (!option.empty()) args.push_back(option);
      const RunResult result = Run(args);

      std::string progress;
      ASSERT_TRUE(ReadGolden(kept + ".progress", &progress))
          << "no " << kept << ".progress";
      EXPECT_EQ(result.out, progress);
      EXPECT_EQ(result.err, ConvertingConsole(in, out));
      std::string output;
      if (ReadGolden(kept + ".dkf", &output)) {
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(ReadFile(out), output);
      } else {
        EXPECT_EQ(result.status, 1);
        EXPECT_FALSE(Exists(out));
      }
    }
  }
}

// The bundled example that README's first command converts is the golden
// case "family", so its expected conversion is checked with the rest.
TEST_F(GoldenTest, BundledExampleIsTheFamilyCase) {
  for (const std::string name : {"family.txt", "family.dkf"}) {
    SCOPED_TRACE(name);
    std::ifstream file(fs::path(RCPCNV_SOURCE_DIR) / "examples" / name,
                       std::ios::binary);
    ASSERT_TRUE(file) << "no examples/" << name;
    std::ostringstream example;
    example << file.rdbuf();
    std::string golden;
    ASSERT_TRUE(ReadGolden(name, &golden));
    EXPECT_TRUE(example.str() == golden);
  }
}

}  // namespace
}  // namespace rcpcnv::testing
