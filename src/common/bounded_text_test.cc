#include "common/bounded_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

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

// Every length of text and of what is appended to it, the short texts'
// copies and the longer texts' alike; what passes the capacity is dropped.
template <std::size_t N>
void ExpectEveryAppendKeepsTheStart() {
  const std::string text = "abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmn";
  const std::string back = "ABCDEFGHIJKLMNOPQRSTUVWXYZ-=+*<>";
  for (std::size_t size = 0; size <= N; ++size) {
    for (std::size_t n = 0; n <= back.size(); ++n) {
      BoundedText<N> joined(std::string_view(text).substr(0, size));
      joined.Append(std::string_view(back).substr(0, n));
      const std::string expected = text.substr(0, size) + back.substr(0, n);
      EXPECT_EQ(joined.view(), expected.substr(0, N)) << size << " " << n;
    }
  }
}

TEST(BoundedTextTest, AppendEveryLength) {
  ExpectEveryAppendKeepsTheStart<2>();
  ExpectEveryAppendKeepsTheStart<7>();
  ExpectEveryAppendKeepsTheStart<28>();
  ExpectEveryAppendKeepsTheStart<32>();
  ExpectEveryAppendKeepsTheStart<40>();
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

}  // namespace
}  // namespace rcpcnv
