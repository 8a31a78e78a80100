#include "common/buffered_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "common/test_doubles.h"

namespace rcpcnv {
namespace {

TEST(BufferedWriterTest, LinesEndWithCrLfAndNumbersAreDecimal) {
  StringSink sink;
  BufferedWriter writer(sink);
  writer.AppendNumber(0);
  writer.Append('-');
  writer.AppendNumber(32768);
  writer.AppendLine(" Soup");
  writer.AppendNumber(18446744073709551615u);
  writer.EndLine();
  EXPECT_EQ(sink.bytes(), "");
  ASSERT_TRUE(writer.Flush());
  EXPECT_EQ(sink.bytes(), "0-32768 Soup\r\n18446744073709551615\r\n");
}

TEST(BufferedWriterTest, KeepsOrderAcrossBufferBoundaries) {
  StringSink sink;
  BufferedWriter writer(sink);
  std::string expected;
  for (int i = 0; i < 20000; ++i) {
    writer.AppendLine("abc");
    expected += "abc\r\n";
  }
  std::string big(BufferedWriter::kBufferSize + 10, 'x');
  writer.Append(big);
  expected += big;
  ASSERT_TRUE(writer.Flush());
  EXPECT_EQ(sink.bytes(), expected);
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
