#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "platform/output_file_state.h"

namespace rcpcnv {
namespace {

// The letters drawn for one try: what follows the suffix's dash.
template <typename Char>
std::basic_string<Char> Letters(const std::basic_string<Char>& name) {
  return name.substr(name.size() - kRandomLetterCount);
}

TEST(CreateTemporaryFileTest, NamesTheFileAfterTheOutputCutToFit) {
  struct Case {
    std::string own;
    std::string before_letters;
  };
  const std::string long_name(255, 'n');
  const Case cases[] = {
      {"out.dkf", ".out.dkf.rcpcnv-"},
      // The whole stays within the longest name in a folder.
      {long_name, "." + long_name.substr(0, 255 - 1 - 14) + ".rcpcnv-"},
  };
  for (const Case& c : cases) {
    std::array<char, 256> buffer{};
    std::string created;
    int error = CreateTemporaryFile(std::string_view(c.own),
                                    std::span<char>(buffer), [&] {
                                      created = buffer.data();
                                      return 0;
                                    });
    EXPECT_EQ(error, 0) << c.own;
    ASSERT_EQ(created.size(), c.before_letters.size() + kRandomLetterCount);
    EXPECT_EQ(created.substr(0, c.before_letters.size()), c.before_letters);
    EXPECT_LE(created.size(), 255u);
    for (char letter : Letters(created)) {
      EXPECT_NE(std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopq"
                                 "rstuvwxyz0123456789")
                    .find(letter),
                std::string_view::npos)
          << created;
    }
  }
}

TEST(CreateTemporaryFileTest, WideNamesAreCutInTheirOwnUnits) {
  const std::wstring own(300, L'\u00e9');
  std::array<wchar_t, 256> buffer{};
  std::wstring created;
  EXPECT_EQ(
      CreateTemporaryFile(std::wstring_view(own), std::span<wchar_t>(buffer),
                          [&] {
                            created = buffer.data();
                            return 0;
                          }),
      0);
  EXPECT_EQ(created.size(), 255u);
  EXPECT_EQ(created.substr(0, 2), L".\u00e9");
}

TEST(CreateTemporaryFileTest, ATakenNameIsTriedAgainAndOtherErrorsEndIt) {
  struct Case {
    int taken;  // tries that find the name taken
    int last;   // what the try after them returns
    int error;  // what the whole returns
    int tries;
  };
  const Case cases[] = {
      {0, 0, 0, 1},
      {3, 0, 0, 4},
      {0, EACCES, EACCES, 1},
      {2, ENOSPC, ENOSPC, 3},
      // Every name taken: the tries end.
      {kTemporaryTries, 0, EEXIST, kTemporaryTries},
  };
  for (const Case& c : cases) {
    std::array<char, 256> buffer{};
    std::set<std::string> names;
    int tries = 0;
    int error = CreateTemporaryFile(
        std::string_view("out.dkf"), std::span<char>(buffer), [&] {
          names.insert(buffer.data());
          return tries++ < c.taken ? EEXIST : c.last;
        });
    EXPECT_EQ(error, c.error) << c.taken;
    EXPECT_EQ(tries, c.tries) << c.taken;
    // Each try draws new letters (a repeat among 62^6 names is a
    // million-to-one chance across the hundred tries).
    EXPECT_EQ(names.size(), static_cast<std::size_t>(c.tries)) << c.taken;
  }
}

}  // namespace
}  // namespace rcpcnv
