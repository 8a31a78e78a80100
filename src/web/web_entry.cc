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

extern "C" {
// Copies up to `size` bytes of the file, from where the last call ended,
// to `buffer`; returns their number, 0 at the end of the file, or -1 when
// the browser could not read it (the script keeps the reason).
__attribute__((import_module("env"), import_name("read_input"))) std::int32_t
ReadInput(char* buffer, std::uint32_t size);
// Adds `size` bytes to the output (stream 1) or the progress (stream 2);
// returns 0 when they could not be kept.
__attribute__((import_module("env"), import_name("write_stream"))) std::int32_t
WriteStream(std::int32_t stream, const char* bytes, std::uint32_t size);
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

}  // namespace
}  // namespace rcpcnv

// Converts the whole file once; the worker runs it once per module.
extern "C" __attribute__((export_name("convert"))) std::int32_t Convert(
    std::int32_t lower_case_titles) {
  using rcpcnv::Writers;
  const auto writers = std::unique_ptr<Writers>(new (std::nothrow) Writers);
  if (!writers) return rcpcnv::kWebNoMemory;
  const auto input = std::unique_ptr<rcpcnv::InputSource>(
      new (std::nothrow) rcpcnv::InputSource);
  if (!input) return rcpcnv::kWebNoMemory;
  const rcpcnv::ConversionStatus status = rcpcnv::ConvertCollection(
      *input, writers->output, writers->progress, lower_case_titles != 0);
  return rcpcnv::Finish(status, *writers);
}
