/*
 * Runs the writer against sinks held in memory and compares the bytes that have reached them
 * before and after Flush, covering order, the moment of writing and the state after a failure.
 */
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
    // Larger than the whole buffer, so it bypasses it, yet must land behind the lines still
    // buffered.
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
  // Without pieces this is a bare line end: 8 + 2 bytes fill the capacity of 10 exactly, which
  // does not yet cause a write.
  writer.AppendLineOf();
  EXPECT_EQ(sink.bytes(), "");
  writer.Append('i');
  EXPECT_EQ(sink.bytes(), "abcdefgh\r\n");
  writer.AppendLineOf("jk");
  EXPECT_EQ(sink.bytes(), "abcdefgh\r\n");
  // With 1 + 4 bytes held, these 5 just fit; the next line finds no room and sends all 10 on.
  writer.AppendLineOf("lmn");
  EXPECT_EQ(sink.bytes(), "abcdefgh\r\n");
  writer.AppendLineOf("o");
  EXPECT_EQ(sink.bytes(), "abcdefgh\r\nijk\r\nlmn\r\n");
  ASSERT_TRUE(writer.Flush());
  EXPECT_EQ(sink.bytes(), "abcdefgh\r\nijk\r\nlmn\r\no\r\n");
}

TEST(BufferedWriterTest, FailedWriteIsRememberedAndLaterTextDropped) {
  FailingSink sink(1);
  BufferedWriter writer(sink);
  writer.AppendLine("first");
  ASSERT_TRUE(writer.Flush());
  writer.AppendLine("second");
  EXPECT_FALSE(writer.Flush());
  EXPECT_FALSE(writer.ok());
  // Flush skips the sink once a write has failed, so this line is discarded with the buffer.
  writer.AppendLine("third");
  EXPECT_FALSE(writer.Flush());
  EXPECT_EQ(sink.bytes(), "first\r\n");
}

}  // namespace
}  // namespace rcpcnv
