// The conversion as the page runs it, in a Web Worker: the same
// ConvertCollection as the command line, over the user's file and two
// collections of bytes that the worker's script (page/worker.js) keeps. The
// browser gives a page no files, descriptors, signals or temporary files,
// so none of the platform layer applies here: the input is read, and the
// output and progress are collected, through the three functions the
// script hands the module.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string_view>

#include "common/buffered_writer.h"
#include "common/byte_stream.h"
#include "driver/conversion.h"
#include "driver/recipe_changes.h"

extern "C" {
// Copies up to `size` bytes of the file, from where the last call ended,
// to `buffer`; returns their number, 0 at the end of the file, or -1 when
// the browser could not read it (the script keeps the reason).
__attribute__((import_module("env"), import_name("read_input"))) std::int32_t
ReadInput(char* buffer, std::uint32_t size);
// Adds `size` bytes to the output (stream 1), the progress (stream 2) or
// the list of changes (stream 3); returns 0 when they could not be kept.
__attribute__((import_module("env"), import_name("write_stream"))) std::int32_t
WriteStream(std::int32_t stream, const char* bytes, std::uint32_t size);
// Hands the page one change of a recipe: its kind (ChangeKind) and the
// kind's heading, the recipe's number and title, what was typed, what was
// written and why, each text as its bytes and their number.
__attribute__((import_module("env"), import_name("report_change"))) void
ReportChange(std::int32_t kind, const char* heading, std::uint32_t heading_size,
             const char* number, std::uint32_t number_size, const char* title,
             std::uint32_t title_size, const char* typed,
             std::uint32_t typed_size, const char* written,
             std::uint32_t written_size, const char* reason,
             std::uint32_t reason_size);
}

namespace rcpcnv {
namespace {

// What the page is told, in the order of ConversionStatus.
enum WebStatus : std::int32_t {
  kWebConverted = 0,
  kWebNotMkcFile = 1,
  kWebInputFailed = 2,
  kWebOutputFailed = 3,
  kWebProgressFailed = 4,
  kWebNoMemory = 5,
};

// Takes the file from the script a large chunk at a time and hands it out
// in the reader's small blocks, so that a block costs no call into the
// script.
class InputSource : public ByteSource {
 public:
  bool Read(std::span<char> buffer, std::size_t* count) override {
    if (used_ == filled_) {
      const std::int32_t got =
          ReadInput(chunk_.data(), static_cast<std::uint32_t>(chunk_.size()));
      if (got < 0) return false;
      filled_ = static_cast<std::size_t>(got);
      used_ = 0;
    }
    const std::size_t take = std::min(buffer.size(), filled_ - used_);
    std::memcpy(buffer.data(), chunk_.data() + used_, take);
    used_ += take;
    *count = take;
    return true;
  }

 private:
  std::array<char, 1024 * 1024> chunk_;
  std::size_t used_ = 0;
  std::size_t filled_ = 0;
};

class StreamSink : public ByteSink {
 public:
  explicit StreamSink(std::int32_t stream) : stream_(stream) {}
  bool Write(std::string_view bytes) override {
    return WriteStream(stream_, bytes.data(),
                       static_cast<std::uint32_t>(bytes.size())) != 0;
  }

 private:
  std::int32_t stream_;
};

// The two writers, allocated once, as the command line allocates its own.
struct Writers {
  Writers()
      : output(output_sink, BufferedWriter::kLargestBufferSize),
        progress(progress_sink) {}
  StreamSink output_sink{1};
  StreamSink progress_sink{2};
  BufferedWriter output;
  BufferedWriter progress;
};

// The page's files need no closing, and the output is kept by the page once
// the module has handed all of it over.
class PageFiles final : public ConversionFiles {
 public:
  bool CloseInput() override { return true; }
  bool CloseOutput() override { return true; }
  bool KeepOutput() override { return true; }
};

// The run ends as on the command line; the outcome goes to the page.
WebStatus Finish(ConversionStatus status, Writers& writers) {
  PageFiles files;
  switch (FinishConversion(status, writers.output, writers.progress, files)) {
    case ConversionEnd::kConverted:
      return kWebConverted;
    case ConversionEnd::kInputFailed:
    case ConversionEnd::kInputCloseFailed:
      return kWebInputFailed;
    case ConversionEnd::kNotMkcFile:
      return kWebNotMkcFile;
    case ConversionEnd::kOutputFailed:
    case ConversionEnd::kOutputCloseFailed:
    case ConversionEnd::kOutputNotKept:
      return kWebOutputFailed;
    case ConversionEnd::kProgressFailed:
    case ConversionEnd::kEndOfFileLost:
      return kWebProgressFailed;
  }
  return kWebProgressFailed;
}

std::uint32_t SizeOf(std::string_view text) {
  return static_cast<std::uint32_t>(text.size());
}

// Each change both as data, for the page's list, and as the line of the
// list the page saves, the command line's own.
class PageChanges : public ChangeSink {
 public:
  PageChanges() : writer_(sink_), list_(writer_) {}

  void Report(std::string_view recipe_number, std::string_view title,
              const RecipeChange& change) override {
    const std::string_view heading = ChangeKindHeading(change.kind);
    ReportChange(static_cast<std::int32_t>(change.kind), heading.data(),
                 SizeOf(heading), recipe_number.data(), SizeOf(recipe_number),
                 title.data(), SizeOf(title), change.typed.data(),
                 SizeOf(change.typed), change.written.data(),
                 SizeOf(change.written), change.reason.data(),
                 SizeOf(change.reason));
    list_.Report(recipe_number, title, change);
  }

  // Ends the list with the counts; false when it could not be kept.
  bool Finish() {
    list_.AppendSummary();
    return writer_.Flush();
  }

 private:
  StreamSink sink_{3};
  BufferedWriter writer_;
  ChangeList list_;
};

WebStatus ConvertFile(std::int32_t lower_case_titles, PageChanges* changes) {
  const auto writers = std::unique_ptr<Writers>(new (std::nothrow) Writers);
  if (!writers) return kWebNoMemory;
  const auto input =
      std::unique_ptr<InputSource>(new (std::nothrow) InputSource);
  if (!input) return kWebNoMemory;
  const ConversionStatus status =
      ConvertCollection(*input, writers->output, writers->progress,
                        lower_case_titles != 0, changes);
  return Finish(status, *writers);
}

}  // namespace
}  // namespace rcpcnv

// Converts the whole file once; the worker runs it once per module.
extern "C" __attribute__((export_name("convert"))) std::int32_t Convert(
    std::int32_t lower_case_titles) {
  return rcpcnv::ConvertFile(lower_case_titles, nullptr);
}

// Converts the whole file once as convert does, and hands over every change
// it made in the recipes (report_change) and their list (stream 3).
extern "C" __attribute__((export_name("convert_listing_changes"))) std::int32_t
ConvertListingChanges(std::int32_t lower_case_titles) {
  const auto changes = std::unique_ptr<rcpcnv::PageChanges>(
      new (std::nothrow) rcpcnv::PageChanges);
  if (!changes) return rcpcnv::kWebNoMemory;
  const rcpcnv::WebStatus status =
      rcpcnv::ConvertFile(lower_case_titles, changes.get());
  if (status == rcpcnv::kWebConverted && !changes->Finish()) {
    return rcpcnv::kWebProgressFailed;
  }
  return status;
}
