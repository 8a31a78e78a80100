// The conversion as the page runs it, in a Web Worker: the same
// ConvertCollection as the command line, over the user's file and two
// collections of bytes that the worker's script (page/worker.js) keeps. The
// browser gives a page no files, descriptors, signals or temporary files,
// so none of the platform layer applies here: the input is read, and the
// output and progress are collected, and the changes made to the recipes
// reported, through the functions the script hands the module (the
// imports below). What the page shows besides the bytes, the
// recipe count, the unit warnings and the first recipes, the module keeps
// as the streams pass through it and hands over as data, so that the
// script never reads the streams back.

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
#include "recipe/recipe_store.h"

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

// The page lists this many unit warnings; the report has them all.
constexpr std::size_t kWarningsListed = 500;
// The longest progress line kept for the page: a recipe's line (number,
// dash and title) and an ingredient line under a warning fit.
constexpr std::size_t kShownLineBytes = 96;
static_assert(RecipeTitle::kCapacity + 11 <= kShownLineBytes);
// The start of the output kept for the preview, and the recipes it shows.
constexpr std::size_t kPreviewBytes = 16 * 1024;
constexpr int kPreviewRecipes = 3;

// One line as the page shows it: its first kShownLineBytes bytes.
struct ShownLine {
  void Assign(std::string_view bytes) {
    size = static_cast<std::uint32_t>(std::min(bytes.size(), text.size()));
    std::memcpy(text.data(), bytes.data(), size);
  }
  std::string_view view() const { return {text.data(), size}; }

  std::uint32_t size = 0;
  std::array<char, kShownLineBytes> text;
};

// A unit warning as the page lists it: the recipe's number and title, the
// warning's line and the ingredient line under it.
struct ListedWarning {
  std::uint32_t recipe = 0;
  ShownLine title;
  ShownLine warning;
  ShownLine ingredient;
};

// Reads the progress lines as they pass: a recipe's line begins with its
// number and a dash, a warning's with kWarningStart, and the ingredient line
// under a warning (which may begin with a digit) belongs to it.
class ProgressFacts {
 public:
  void Take(std::string_view bytes) {
    while (!bytes.empty()) {
      const std::size_t end = bytes.find('\n');
      if (end == std::string_view::npos) {
        Keep(bytes);
        return;
      }
      Keep(bytes.substr(0, end));
      EndLine();
      bytes.remove_prefix(end + 1);
    }
  }

  std::uint32_t recipes() const { return recipes_; }
  std::uint32_t warnings() const { return warnings_; }
  std::uint32_t listed() const {
    return static_cast<std::uint32_t>(
        std::min<std::size_t>(warnings_, kWarningsListed));
  }
  const ListedWarning& warning(std::uint32_t index) const {
    return listed_[index];
  }

 private:
  static constexpr std::string_view kWarningStart = " Invalid unit (";

  // Keeps what fits of the line's bytes; the rest is never shown.
  void Keep(std::string_view bytes) {
    const std::size_t take = std::min(bytes.size(), line_.size() - used_);
    std::memcpy(line_.data() + used_, bytes.data(), take);
    used_ += take;
  }

  void EndLine() {
    std::string_view line(line_.data(), used_);
    used_ = 0;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (under_warning_) {
      under_warning_ = false;
      if (warnings_ <= kWarningsListed)
        listed_[warnings_ - 1].ingredient.Assign(line);
      return;
    }
    if (!line.empty() && line[0] >= '0' && line[0] <= '9') {
      std::uint32_t number = 0;
      std::size_t at = 0;
      for (; at < line.size() && line[at] >= '0' && line[at] <= '9'; ++at) {
        number = number * 10 + static_cast<std::uint32_t>(line[at] - '0');
      }
      recipes_ = number;
      title_.Assign(line.substr(std::min(at + 1, line.size())));
      return;
    }
    if (line.starts_with(kWarningStart)) {
      under_warning_ = true;
      if (warnings_ < kWarningsListed) {
        ListedWarning& listed = listed_[warnings_];
        listed.recipe = recipes_;
        listed.title = title_;
        listed.warning.Assign(line);
        listed.ingredient.Assign({});
      }
      ++warnings_;
    }
  }

  std::array<char, kShownLineBytes> line_;
  std::size_t used_ = 0;
  bool under_warning_ = false;
  std::uint32_t recipes_ = 0;
  std::uint32_t warnings_ = 0;
  ShownLine title_;
  std::array<ListedWarning, kWarningsListed> listed_;
};

// The start of the output, and where its first whole recipes end.
class Preview {
 public:
  void Take(std::string_view bytes) {
    const std::size_t take = std::min(bytes.size(), start_.size() - used_);
    std::memcpy(start_.data() + used_, bytes.data(), take);
    used_ += take;
  }

  // The bytes of the first kPreviewRecipes recipes, or of as many whole
  // ones as the kept start holds; each ends with the block's last line.
  std::string_view Recipes() const {
    constexpr std::string_view kBlockEnd = "\n-----\r\n";
    const std::string_view kept(start_.data(), used_);
    std::size_t end = 0;
    for (int found = 0; found < kPreviewRecipes; ++found) {
      const std::size_t at = kept.find(kBlockEnd, end);
      if (at == std::string_view::npos) break;
      end = at + kBlockEnd.size();
    }
    return kept.substr(0, end);
  }

 private:
  std::array<char, kPreviewBytes> start_;
  std::size_t used_ = 0;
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

class OutputSink : public ByteSink {
 public:
  bool Write(std::string_view bytes) override {
    preview.Take(bytes);
    return WriteStream(1, bytes.data(),
                       static_cast<std::uint32_t>(bytes.size())) != 0;
  }
  Preview preview;
};

class ProgressSink : public ByteSink {
 public:
  bool Write(std::string_view bytes) override {
    facts.Take(bytes);
    return WriteStream(2, bytes.data(),
                       static_cast<std::uint32_t>(bytes.size())) != 0;
  }
  ProgressFacts facts;
};

// The list of changes (stream 3), which the page saves as it is.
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
  OutputSink output_sink;
  ProgressSink progress_sink;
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

// The run's writers, kept after it for the script to read what the page
// shows. A module instance runs one conversion.
std::unique_ptr<Writers> run_writers;

WebStatus ConvertFile(std::int32_t lower_case_titles, PageChanges* changes) {
  run_writers.reset(new (std::nothrow) Writers);
  if (!run_writers) return kWebNoMemory;
  const auto input =
      std::unique_ptr<InputSource>(new (std::nothrow) InputSource);
  if (!input) return kWebNoMemory;
  const ConversionStatus status =
      ConvertCollection(*input, run_writers->output, run_writers->progress,
                        lower_case_titles != 0, changes);
  return Finish(status, *run_writers);
}

const ProgressFacts* Facts() {
  return run_writers ? &run_writers->progress_sink.facts : nullptr;
}

// REQUIRES: a conversion has run, and index < its listed warnings.
const ShownLine& WarningPart(std::uint32_t index, std::uint32_t part) {
  const ListedWarning& warning = Facts()->warning(index);
  if (part == 0) return warning.title;
  return part == 1 ? warning.warning : warning.ingredient;
}

}  // namespace
}  // namespace rcpcnv

// Converts the whole file once; the worker runs it once per module
// instance.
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

// What the page shows, read once the conversion has ended (the recipe count
// also while it runs). Texts are a pointer into the module's memory and a
// size; `part` chooses the recipe's title (0), the warning (1) or the
// ingredient line under it (2).
extern "C" __attribute__((export_name("recipes"))) std::uint32_t Recipes() {
  const auto* facts = rcpcnv::Facts();
  return facts ? facts->recipes() : 0;
}

extern "C" __attribute__((export_name("warnings"))) std::uint32_t Warnings() {
  const auto* facts = rcpcnv::Facts();
  return facts ? facts->warnings() : 0;
}

extern "C" __attribute__((export_name("listed_warnings"))) std::uint32_t
ListedWarnings() {
  const auto* facts = rcpcnv::Facts();
  return facts ? facts->listed() : 0;
}

extern "C" __attribute__((export_name("warning_recipe"))) std::uint32_t
WarningRecipe(std::uint32_t index) {
  return rcpcnv::Facts()->warning(index).recipe;
}

extern "C" __attribute__((export_name("warning_text"))) const char* WarningText(
    std::uint32_t index, std::uint32_t part) {
  return rcpcnv::WarningPart(index, part).text.data();
}

extern "C" __attribute__((export_name("warning_size"))) std::uint32_t
WarningSize(std::uint32_t index, std::uint32_t part) {
  return rcpcnv::WarningPart(index, part).size;
}

extern "C" __attribute__((export_name("preview_text"))) const char*
PreviewText() {
  return rcpcnv::run_writers
             ? rcpcnv::run_writers->output_sink.preview.Recipes().data()
             : nullptr;
}

extern "C" __attribute__((export_name("preview_size"))) std::uint32_t
PreviewSize() {
  return rcpcnv::run_writers
             ? static_cast<std::uint32_t>(
                   rcpcnv::run_writers->output_sink.preview.Recipes().size())
             : 0;
}
