/*
 * Checks the conversion from end to end in memory, then the closing steps of a run on their own.
 * The first tests feed text through ConvertCollection and compare its status with what reached the
 * output and progress sinks. The last test skips the conversion: it hands FinishConversion a ready
 * status and scripted file steps, and compares the returned end, the steps taken and the progress
 * text. Both writers are buffered, so a sink shows the text only after a flush or an overfull
 * buffer.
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

// Runs one whole conversion in memory. The sinks are locals, so the result carries its own copies
// of their bytes.
Converted Convert(std::string_view input, bool lower_case_titles = false) {
  MemorySource source(input);
  StringSink output_sink;
  StringSink progress_sink;
  BufferedWriter output(output_sink);
  BufferedWriter progress(progress_sink);
  ConversionStatus status =
      ConvertCollection(source, output, progress, lower_case_titles);
  // ConvertCollection leaves both writers unflushed; without these two flushes the sinks could
  // still lack the end of the text when they are compared.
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
  // The run returns before the record count is raised, so the error lines stand alone, with no
  // "1-" in front.
  EXPECT_EQ(c.progress,
            "ERROR: File is not an MKC Text file.\r\n"
            "       Use the MKC \"File Maintenance\" and \"Create Text File\" "
            "options first.\r\n");
}

TEST(ConversionTest, CountsEveryRecordIncludingEmptyOnes) {
  // Three lines: an empty quoted title, a blank line and another empty title. The blank one takes
  // number 2 like any record, and each progress line is the number, the dash and an empty title.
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
    // One byte more than the buffer holds, so the writer has to turn to the failing sink now. A
    // short text would only wait in the buffer, and the failure would not show until a flush.
    output.Append(std::string(BufferedWriter::kBufferSize + 1, 'x'));
    EXPECT_EQ(ConvertCollection(good_input, output, progress, false),
              ConversionStatus::kOutputFailed);
    ASSERT_TRUE(progress.Flush());
    // The writers are checked at the end of each pass of the loop, after the recipe is written:
    // "Soup" still gets its progress line, and "Stew" is never reached.
    EXPECT_EQ(progress_sink.bytes(), "1-Soup\r\n");
  }
}

// Files whose steps fail as a case says, noting the steps taken.
class ScriptedFiles final : public ConversionFiles {
 public:
  ScriptedFiles(bool input_closes, bool output_closes, bool output_kept)
      : input_closes_(input_closes),
        output_closes_(output_closes),
        output_kept_(output_kept) {}
  bool CloseInput() override { return Step('i', input_closes_); }
  bool CloseOutput() override { return Step('o', output_closes_); }
  bool KeepOutput() override { return Step('k', output_kept_); }
  const std::string& steps() const { return steps_; }

 private:
  // The letter is noted before the result is returned, so a step that fails is listed too: a
  // failed input close gives "i", not an empty text.
  bool Step(char step, bool succeeds) {
    steps_ += step;
    return succeeds;
  }
  bool input_closes_;
  bool output_closes_;
  bool output_kept_;
  std::string steps_;
};

// The end of every run: "End of File!" only once the whole output is kept,
// and nothing kept after a failure or for an input that is no export.
TEST(ConversionTest, FinishKeepsTheOutputBeforeTheLastLineAndOnlyThen) {
  struct Case {
    const char* what;
    ConversionStatus status;
    bool input_closes, output_closes, output_kept, progress_writable;
    ConversionEnd end;
    std::string steps;     // i: input closed, o: output closed, k: kept
    std::string progress;  // what reached the progress stream
  };
  // Each row stops one stage along FinishConversion. A failed input returns before any file step,
  // hence the empty steps; an input that is no export has both files closed but never reaches
  // KeepOutput, hence "io".
  const Case cases[] = {
      {.what = "converted",
       .status = ConversionStatus::kConverted,
       .input_closes = true,
       .output_closes = true,
       .output_kept = true,
       .progress_writable = true,
       .end = ConversionEnd::kConverted,
       .steps = "iok",
       .progress = "1-Soup\r\nEnd of File!\r\n"},
      {.what = "input failed",
       .status = ConversionStatus::kInputFailed,
       .input_closes = true,
       .output_closes = true,
       .output_kept = true,
       .progress_writable = true,
       .end = ConversionEnd::kInputFailed,
       .steps = "",
       .progress = "1-Soup\r\n"},
      {.what = "not an export",
       .status = ConversionStatus::kNotMkcFile,
       .input_closes = true,
       .output_closes = true,
       .output_kept = true,
       .progress_writable = true,
       .end = ConversionEnd::kNotMkcFile,
       .steps = "io",
       .progress = "1-Soup\r\n"},
      {.what = "input not closed",
       .status = ConversionStatus::kConverted,
       .input_closes = false,
       .output_closes = true,
       .output_kept = true,
       .progress_writable = true,
       .end = ConversionEnd::kInputCloseFailed,
       .steps = "i",
       .progress = "1-Soup\r\n"},
      {.what = "output not closed",
       .status = ConversionStatus::kConverted,
       .input_closes = true,
       .output_closes = false,
       .output_kept = true,
       .progress_writable = true,
       .end = ConversionEnd::kOutputCloseFailed,
       .steps = "io",
       .progress = "1-Soup\r\n"},
      {.what = "output not kept",
       .status = ConversionStatus::kConverted,
       .input_closes = true,
       .output_closes = true,
       .output_kept = false,
       .progress_writable = true,
       .end = ConversionEnd::kOutputNotKept,
       .steps = "iok",
       .progress = "1-Soup\r\n"},
      {.what = "last line lost",
       .status = ConversionStatus::kConverted,
       .input_closes = true,
       .output_closes = true,
       .output_kept = true,
       .progress_writable = false,
       .end = ConversionEnd::kEndOfFileLost,
       .steps = "iok",
       .progress = "1-Soup\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StringSink output_sink;
    // The progress line, then "End of File!" where it may be written.
    FailingSink progress_sink(c.progress_writable ? 2 : 1);
    BufferedWriter output(output_sink);
    BufferedWriter progress(progress_sink);
    output.Append("block");
    // Left in the buffer, as ConvertCollection leaves its lines. FinishConversion's first flush
    // hands it to the sink as one write and "End of File!" follows as a second, so a sink that
    // takes one write loses just the last line, after the output is kept.
    progress.AppendLine("1-Soup");
    ScriptedFiles files(c.input_closes, c.output_closes, c.output_kept);
    EXPECT_EQ(FinishConversion(c.status, output, progress, files), c.end);
    EXPECT_EQ(files.steps(), c.steps);
    EXPECT_EQ(progress_sink.bytes(), c.progress);
  }
}

}  // namespace
}  // namespace rcpcnv
