#include "common/text_case.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "common/bounded_text.h"
#include "common/kernel_versions_testing.h"

namespace rcpcnv {
namespace {

TEST(TextCaseTest, OnlyAsciiLettersChangeCase) {
  EXPECT_EQ(UpperChar('a'), 'A');
  EXPECT_EQ(UpperChar('z'), 'Z');
  EXPECT_EQ(UpperChar('{'), '{');
  EXPECT_EQ(UpperChar('\xe9'), '\xe9');
  EXPECT_EQ(LowerChar('A'), 'a');
  EXPECT_EQ(LowerChar('@'), '@');
  EXPECT_EQ(LowerChar('\xc9'), '\xc9');
  for (int value = 0; value < 256; ++value) {
    const char c = static_cast<char>(value);
    SCOPED_TRACE(value);
    EXPECT_EQ(UpperChar(c), c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    EXPECT_EQ(LowerChar(c), c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
}

TEST(TextCaseTest, CapitaliseAndUpperText) {
  struct Case {
    std::string_view in, capitalised, upper;
  } cases[] = {
      {"", "", ""},
      {"cHICKEN soup", "Chicken soup", "CHICKEN SOUP"},
      {"3 BEAN salad", "3 bean salad", "3 BEAN SALAD"},
      {" PIE", " pie", " PIE"},
      {"\xe9T\xc9", "\xe9t\xc9", "\xe9T\xc9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    BoundedText<20> text(c.in);
    EXPECT_EQ(UpperText(text).view(), c.upper);
    CapitaliseText(text);
    EXPECT_EQ(text.view(), c.capitalised);
  }
}

// Each version of the kernel must give what LowerChar gives one character
// at a time: every byte value in every place of a run of each length (the
// groups of eight and sixteen and the overlaps between them), beside bytes
// that are themselves letters of both cases and bytes above 127, with the
// bytes around the run left as they were.
template <std::size_t kCount>
void ExpectEveryVersionLowersEveryByteEverywhere() {
  const std::string kNeighbours = std::string("Az@[\x80\xc1-\0Z`{a", 12);
  const auto versions = KernelVersions(
      "LowerChars<" + std::to_string(kCount) + ">", LowerChars<kCount>,
      LowerCharsByWords<kCount>,
      RCPCNV_VECTOR_OR_PORTABLE(LowerCharsBySse2<kCount>, nullptr));
  for (const auto& version : versions) {
    for (int value = 0; value < 256; ++value) {
      for (std::size_t place = 0; place < kCount; ++place) {
        // The run between two guard bytes that must not change.
        std::string bytes(kCount + 2, 'Q');
        for (std::size_t i = 0; i < kCount; ++i) {
          bytes[i + 1] = kNeighbours[(i + place) % kNeighbours.size()];
        }
        bytes[place + 1] = static_cast<char>(value);
        std::string expected = bytes;
        for (std::size_t i = 1; i <= kCount; ++i) {
          expected[i] = LowerChar(expected[i]);
        }
        version.run(bytes.data() + 1);
        if (bytes != expected) {
          ADD_FAILURE() << version.name << ": byte " << value << " at "
                        << place;
          return;
        }
      }
    }
  }
}

TEST(TextCaseTest, EveryVersionLowersEveryByteOfEveryRun) {
  ExpectEveryVersionLowersEveryByteEverywhere<1>();
  ExpectEveryVersionLowersEveryByteEverywhere<2>();
  ExpectEveryVersionLowersEveryByteEverywhere<7>();
  ExpectEveryVersionLowersEveryByteEverywhere<8>();
  ExpectEveryVersionLowersEveryByteEverywhere<11>();
  ExpectEveryVersionLowersEveryByteEverywhere<16>();
  ExpectEveryVersionLowersEveryByteEverywhere<27>();
  ExpectEveryVersionLowersEveryByteEverywhere<28>();
  ExpectEveryVersionLowersEveryByteEverywhere<32>();
  ExpectEveryVersionLowersEveryByteEverywhere<60>();
}

// Texts of every length up to a title's 60 characters, so that the last
// characters fall into every place of a group of eight.
// Every size of a long text and of the short ones, which are lowered whole,
// each text put where a longer one left other letters behind.
template <std::size_t N>
void ExpectCapitalisedAtEverySize() {
  const std::string kLetters =
      "QUICK Brown fox \xc9\xe9 JUMPS over THE lazy dog @[`{ 0123 ABCDEFGHIJKL";
  for (std::size_t size = 0; size <= N; ++size) {
    SCOPED_TRACE(testing::Message() << size << " of " << N << " characters");
    BoundedText<N> text(std::string_view(kLetters).substr(N - size, N));
    text.Assign(std::string_view(kLetters).substr(0, size));
    std::string expected(text.view());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      expected[i] = i == 0 ? UpperChar(expected[i]) : LowerChar(expected[i]);
    }
    CapitaliseText(text);
    EXPECT_EQ(text.view(), expected);
  }
}

TEST(TextCaseTest, UpperTextEqualsComparesTheUpperCasedText) {
  struct Case {
    const char* text;
    const char* upper;
    bool equal;
  };
  const Case cases[] = {
      {"bay ", "BAY ", true},     {"Bay ", "BAY ", true},
      {"BAY ", "BAY ", true},     {"bay", "BAY ", false},
      {"bay  ", "BAY ", false},   {"bax ", "BAY ", false},
      {"cloves", "CLOVES", true}, {"", "", true},
      {"\xe9", "\xc9", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UpperTextEquals(BoundedText<15>(c.text), c.upper), c.equal)
        << c.text << " against " << c.upper;
  }
}

TEST(TextCaseTest, CapitaliseTextOfEveryLength) {
  ExpectCapitalisedAtEverySize<60>();
  ExpectCapitalisedAtEverySize<28>();
  ExpectCapitalisedAtEverySize<11>();
  ExpectCapitalisedAtEverySize<9>();
  ExpectCapitalisedAtEverySize<2>();
}

}  // namespace
}  // namespace rcpcnv
