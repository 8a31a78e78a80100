/*
 * Runs whole conversions in memory and compares the status and the exact bytes of both streams.
 * Convert wires a text source and two string sinks to ConvertCollection for the ordinary cases.
 * The failure test builds its own writers, because it needs a source or sink that fails.
 */
#include "driver/conversion.h"

#include <gtest/gtest.h>

#include <string>

#include "common/test_doubles.h"

namespace rcpcnv {
namespace {

struct Converted {
  ConversionStatus status;
  std::string output;
  std::string progress;
};

Converted Convert(std::string_view input, bool lower_case_titles = false) {
  MemorySource source(input);
  StringSink output_sink;
  StringSink progress_sink;
  BufferedWriter output(output_sink);
  BufferedWriter progress(progress_sink);
  ConversionStatus status =
      ConvertCollection(source, output, progress, lower_case_titles);
  // ConvertCollection leaves its last bytes in the writers' buffers, so the sinks are complete
  // only after both flushes.
  EXPECT_TRUE(output.Flush());
  EXPECT_TRUE(progress.Flush());
  return {status, output_sink.bytes(), progress_sink.bytes()};
}

// "End of File!" is the caller's, once the output is safe.
TEST(ConversionTest, EmptyInputWritesNothing) {
  Converted c = Convert("");
  EXPECT_EQ(c.status, ConversionStatus::kConverted);
  EXPECT_EQ(c.output, "");
  EXPECT_EQ(c.progress, "");
}

TEST(ConversionTest, NotAnMkcFileStopsBeforeAnyRecord) {
  Converted c = Convert("Soup\r\n");
  EXPECT_EQ(c.status, ConversionStatus::kNotMkcFile);
  EXPECT_EQ(c.output, "");
  EXPECT_EQ(c.progress,
            "ERROR: File is not an MKC Text file.\r\n"
            "       Use the MKC \"File Maintenance\" and \"Create Text File\" "
            "options first.\r\n");
}

TEST(ConversionTest, CountsEveryRecordIncludingEmptyOnes) {
  // The blank middle line is a record too: three lines give counts 1 to 3, each with an empty
  // title after the dash.
  Converted c = Convert("\"\"\n\r\n\"\"\n");
  EXPECT_EQ(c.status, ConversionStatus::kConverted);
  EXPECT_EQ(c.progress, "1-\r\n2-\r\n3-\r\n");
}

TEST(ConversionTest, FailuresStopTheRunWithTheirCause) {
  MemorySource good_input("\"Soup\"\n\"Stew\"\n");
  BrokenSource broken_input;
  StringSink fine;
  FailingSink failing(0);
  {
    BufferedWriter output(fine), progress(fine);
    EXPECT_EQ(ConvertCollection(broken_input, output, progress, false),
              ConversionStatus::kInputFailed);
  }
  {
    // A writer that has already failed stops the run after the first record.
    StringSink progress_sink;
    BufferedWriter output(failing), progress(progress_sink);
    // One byte more than the buffer holds forces a write to the failing sink, so the writer has
    // failed before the conversion starts. The status is checked after each record, hence "1-Soup"
    // but no "2-Stew".
    output.Append(std::string(BufferedWriter::kBufferSize + 1, 'x'));
    EXPECT_EQ(ConvertCollection(good_input, output, progress, false),
              ConversionStatus::kOutputFailed);
    ASSERT_TRUE(progress.Flush());
    EXPECT_EQ(progress_sink.bytes(), "1-Soup\r\n");
  }
}

}  // namespace
}  // namespace rcpcnv
