#include "common/bounded_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "common/text_case.h"

namespace rcpcnv {
namespace {

TEST(BoundedTextTest, AssignKeepsFirstCharactersUpToCapacity) {
  BoundedText<4> text;
  text.Assign("abcdef");
  EXPECT_EQ(text.view(), "abcd");
  text.Assign("xy");
  EXPECT_EQ(text.view(), "xy");
}

TEST(BoundedTextTest, AppendToFullTextDropsWhatDoesNotFit) {
  BoundedText<4> text("ab");
  text.Append("cde");
  EXPECT_EQ(text.view(), "abcd");
  text.Append('z');
  EXPECT_EQ(text.view(), "abcd");
  EXPECT_TRUE(text.full());
}

TEST(BoundedTextTest, AssignFromItsOwnViewShiftsInPlace) {
  BoundedText<8> text("  salt");
  text.RemovePrefix(2);
  EXPECT_EQ(text.view(), "salt");
  text.Truncate(2);
  EXPECT_EQ(text.view(), "sa");
}

// Short texts are copied in overlapping pieces whose sizes depend on the
// length: every length, from a text of its own and from a later part of
// the same text, for each size of piece.
template <std::size_t N>
void ExpectEveryLengthAssigns() {
  const std::string source = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (std::size_t n = 0; n <= N + 1; ++n) {
    BoundedText<N> text;
    text.Assign(std::string_view(source).substr(0, n));
    EXPECT_EQ(text.view(), source.substr(0, std::min(n, N))) << N << " " << n;
    for (std::size_t drop = 0; drop <= text.size(); ++drop) {
      BoundedText<N> shifted = text;
      shifted.RemovePrefix(drop);
      EXPECT_EQ(shifted.view(), source.substr(drop, text.size() - drop))
          << N << " " << n << " " << drop;
    }
  }
}

TEST(BoundedTextTest, ShortTextsAssignEveryLength) {
  ExpectEveryLengthAssigns<1>();
  ExpectEveryLengthAssigns<2>();
  ExpectEveryLengthAssigns<7>();
  ExpectEveryLengthAssigns<15>();
  ExpectEveryLengthAssigns<28>();
  ExpectEveryLengthAssigns<32>();
}

// Every length of text and of what is put in front of it, the short texts'
// copies and the longer texts' alike; what passes the capacity is lost at
// the end.
template <std::size_t N>
void ExpectEveryPrependKeepsTheFront() {
  const std::string text = "abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmn";
  const std::string front = "ABCDEFGHIJKLMNOPQRSTUVWXYZ-=+*";
  for (std::size_t size = 0; size <= N; ++size) {
    for (std::size_t n = 0; n <= front.size(); ++n) {
      BoundedText<N> joined(std::string_view(text).substr(0, size));
      joined.Prepend(std::string_view(front).substr(0, n));
      const std::string expected = front.substr(0, n) + text.substr(0, size);
      EXPECT_EQ(joined.view(), expected.substr(0, N)) << size << " " << n;
    }
  }
}

TEST(BoundedTextTest, PrependEveryLength) {
  ExpectEveryPrependKeepsTheFront<28>();
  ExpectEveryPrependKeepsTheFront<40>();
}

// A bounded text is assigned as its view is, whether it is copied whole
// (it fits), cut (it does not) or copied as a short text.
template <std::size_t N, std::size_t M>
void ExpectAssignAsItsView() {
  const std::string source =
      "abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmn";
  for (std::size_t n = 0; n <= M; ++n) {
    BoundedText<M> from(std::string_view(source).substr(0, n));
    BoundedText<N> text("stale characters left over from before");
    text.Assign(from);
    EXPECT_EQ(text.view(), source.substr(0, std::min(n, N))) << N << " " << n;
  }
}

TEST(BoundedTextTest, AssignBoundedTextAsItsView) {
  ExpectAssignAsItsView<75, 50>();
  ExpectAssignAsItsView<40, 50>();
  ExpectAssignAsItsView<11, 50>();
  ExpectAssignAsItsView<50, 11>();
}

TEST(BoundedTextTest, EmptyViewWithoutDataAssignsAndAppendsNothing) {
  BoundedText<4> text("ab");
  text.Append(std::string_view());
  EXPECT_EQ(text.view(), "ab");
  text.Assign(std::string_view());
  EXPECT_TRUE(text.empty());
}

TEST(BoundedTextTest, EqualsComparesSizeAndEveryCharacter) {
  struct Case {
    std::string_view text, other;
    bool equal;
  } cases[] = {
      {"", "", true},
      {"cl", "cl", true},
      {"cl", "cL", false},
      {"cl", "xl", false},
      {"cl", "c", false},
      {"c", "cl", false},
      {"CARR", "CARR", true},
      {"CARX", "CARR", false},
      {"\xe9g", "\xc9g", false},
      {"", "e", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " against " << c.other);
    EXPECT_EQ(BoundedText<4>(c.text) == c.other, c.equal);
  }
}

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

// Eight characters at a time must give what one character at a time gives:
// every byte value in every one of the eight places, beside bytes that are
// themselves letters of both cases and bytes above 127.
TEST(TextCaseTest, EightCharsAtATimeAgreeWithOneAtATime) {
  const unsigned char kNeighbours[] = {'A', 'z', '@', '[', 0x80, 0xc1, '-', 0};
  for (int value = 0; value < 256; ++value) {
    for (std::size_t place = 0; place < 8; ++place) {
      unsigned char bytes[8];
      std::memcpy(bytes, kNeighbours, sizeof bytes);
      bytes[place] = static_cast<unsigned char>(value);
      SCOPED_TRACE(testing::Message() << "byte " << value << " at " << place);
      EightChars chars;
      std::memcpy(&chars, bytes, sizeof chars);
      const EightChars lowered = LowerEightChars(chars);
      unsigned char result[8];
      std::memcpy(result, &lowered, sizeof result);
      for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(result[i], static_cast<unsigned char>(
                                 LowerChar(static_cast<char>(bytes[i]))));
      }
    }
  }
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
