#include "common/buffered_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/test_doubles.h"

namespace rcpcnv {
namespace {

TEST(BufferedWriterTest, LinesEndWithCrLf) {
  StringSink sink;
  BufferedWriter writer(sink);
  writer.Append("0");
  writer.Append('-');
  writer.AppendLine(" Soup");
  writer.EndLine();
  EXPECT_EQ(sink.bytes(), "");
  ASSERT_TRUE(writer.Flush());
  EXPECT_EQ(sink.bytes(), "0- Soup\r\n\r\n");
}

TEST(BufferedWriterTest, KeepsOrderAcrossBufferBoundaries) {
  for (std::size_t capacity :
       {BufferedWriter::kBufferSize, BufferedWriter::kLargestBufferSize}) {
    SCOPED_TRACE("capacity " + std::to_string(capacity));
    StringSink sink;
    BufferedWriter writer(sink, capacity);
    std::string expected;
    // Lines of five bytes, enough to fill the buffer three times over.
    for (std::size_t i = 0; i < 3 * capacity / 5; ++i) {
      writer.AppendLine("abc");
      expected += "abc\r\n";
    }
    std::string big(capacity + 10, 'x');
    writer.Append(big);
    expected += big;
    ASSERT_TRUE(writer.Flush());
    EXPECT_EQ(sink.bytes(), expected);
  }
}

// The sink gets the buffered bytes once the next text would not fit in the
// writer's capacity, and not before.
TEST(BufferedWriterTest, WritesWhenItsCapacityIsFull) {
  StringSink sink;
  BufferedWriter writer(sink, 10);
  writer.Append("abcdefgh");
  writer.AppendLineOf();
  EXPECT_EQ(sink.bytes(), "");
  writer.Append('i');
  EXPECT_EQ(sink.bytes(), "abcdefgh\r\n");
  writer.AppendLineOf("jk");
  EXPECT_EQ(sink.bytes(), "abcdefgh\r\n");
  writer.AppendLineOf("lmn");
  EXPECT_EQ(sink.bytes(), "abcdefgh\r\n");
  writer.AppendLineOf("o");
  EXPECT_EQ(sink.bytes(), "abcdefgh\r\nijk\r\nlmn\r\n");
  ASSERT_TRUE(writer.Flush());
  EXPECT_EQ(sink.bytes(), "abcdefgh\r\nijk\r\nlmn\r\no\r\n");
}

// Lines of every kind of piece, each ending one byte before, exactly at and
// one byte past the end of the buffer: the room a line needs is summed from
// its pieces' types, so a line is never put together past the end (the
// writer asserts it) and its bytes come out whole either way.
TEST(BufferedWriterTest, LinesEndingAtTheBufferEndComeOutWhole) {
  constexpr std::size_t kCapacity = 64;
  const BoundedText<5> full("abcde");
  const BoundedText<5> short_text("ab");
  struct LineCase {
    const char* name;
    void (*append)(BufferedWriter&, const BoundedText<5>&,
                   const BoundedText<5>&);
    std::string line;
  };
  const LineCase kCases[] = {
      {"constant text",
       [](BufferedWriter& out, const BoundedText<5>&, const BoundedText<5>&) {
         out.AppendLineOf("label: ");
       },
       "label: \r\n"},
      {"characters",
       [](BufferedWriter& out, const BoundedText<5>&, const BoundedText<5>&) {
         out.AppendLineOf('x', ' ', 'y');
       },
       "x y\r\n"},
      {"full bounded text",
       [](BufferedWriter& out, const BoundedText<5>& f, const BoundedText<5>&) {
         out.AppendLineOf(f);
       },
       "abcde\r\n"},
      {"padded text",
       [](BufferedWriter& out, const BoundedText<5>& f, const BoundedText<5>&) {
         out.AppendLineOf(PaddedText<5>{f.view().substr(0, 3)});
       },
       "abc\r\n"},
      {"all kinds",
       [](BufferedWriter& out, const BoundedText<5>& f,
          const BoundedText<5>& s) {
         out.AppendLineOf("(", f, ' ', s, PaddedText<5>{f.view()}, ")");
       },
       "(abcde ababcde)\r\n"},
  };
  for (const LineCase& c : kCases) {
    for (std::size_t end : {kCapacity - 1, kCapacity, kCapacity + 1}) {
      SCOPED_TRACE(testing::Message() << c.name << ", ending at " << end);
      StringSink sink;
      BufferedWriter writer(sink, kCapacity);
      const std::string filler(end - c.line.size(), '.');
      writer.Append(filler);
      c.append(writer, full, short_text);
      // A line that ends within the buffer waits there whole.
      EXPECT_EQ(sink.bytes().empty(), end <= kCapacity);
      writer.Append("|");
      ASSERT_TRUE(writer.Flush());
      EXPECT_EQ(sink.bytes(), filler + c.line + "|");
    }
  }
}

TEST(BufferedWriterTest, FailedWriteIsRememberedAndLaterTextDropped) {
  FailingSink sink(1);
  BufferedWriter writer(sink);
  writer.AppendLine("first");
  ASSERT_TRUE(writer.Flush());
  writer.AppendLine("second");
  EXPECT_FALSE(writer.Flush());
  EXPECT_FALSE(writer.ok());
  writer.AppendLine("third");
  EXPECT_FALSE(writer.Flush());
  EXPECT_EQ(sink.bytes(), "first\r\n");
}

}  // namespace
}  // namespace rcpcnv
