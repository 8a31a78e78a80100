#include "driver/run.h"

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string_view>

#include "common/buffered_writer.h"
#include "driver/change_listing.h"
#include "driver/console_texts.h"
#include "driver/conversion.h"
#include "driver/replace_rule.h"
#include "driver/terminal_text.h"
#include "platform/console_window.h"
#include "platform/error_text.h"
#include "platform/file_identity.h"
#include "platform/file_io.h"
#include "platform/file_open.h"
#include "platform/output_file.h"
#include "platform/process.h"
#include "platform/standard_streams.h"

namespace rcpcnv {
namespace {

bool IsTitleSwitch(std::string_view argument) {
  return argument == "/t" || argument == "/T";
}

// `rcpcnv SOUPS.TXT /t`: the switch where the new file's name belongs.
bool OutputForgotten(int argc, const char* const* argv) {
  return argc == 3 && IsTitleSwitch(argv[2]);
}

bool UsableArguments(int argc, const char* const* argv) {
  if (argc < 3 || OutputForgotten(argc, argv)) return false;
  std::string_view input = argv[1];
  std::string_view output = argv[2];
  return !input.empty() && !output.empty() && input != "?";
}

bool LowerCaseTitlesWanted(int argc, const char* const* argv) {
  return argc >= 4 && IsTitleSwitch(argv[3]);
}

// Writes `pieces` and a line end straight to the file `fd`, without the
// writers' buffers: for the one line of a failure or a refusal. A
// line that fits in 1 KiB, as all but those with the longest file names do,
// goes in one write, so that it does not come apart among the lines of
// another program writing to the same stream. Nothing more can be done
// when that write fails too; the status tells. On a terminal, the names in
// the line are shown as AppendShown shows them.
void WriteLineDirect(NativeFile fd,
                     std::initializer_list<std::string_view> pieces) {
  Shown shown = ShownOn(IsTerminal(fd), TerminalReadsUtf8());
  ConsoleSink file_sink(fd, kStandardError, false);
  TerminalSink terminal_sink(file_sink, shown);
  ByteSink& sink = shown != Shown::kAsIs ? static_cast<ByteSink&>(terminal_sink)
                                         : static_cast<ByteSink&>(file_sink);
  std::array<char, 1024> line;
  std::size_t used = 0;
  for (std::string_view piece : pieces) {
    if (piece.size() > line.size() - kLineEnd.size() - used) {
      for (std::string_view each : pieces) {
        if (!sink.Write(each)) return;
      }
      (void)file_sink.Write(kLineEnd);
      return;
    }
    used = static_cast<std::size_t>(
        CopyShown(line.data() + used, piece, shown) - line.data());
  }
  // Shown already: the line goes to the file as it is.
  std::memcpy(line.data() + used, kLineEnd.data(), kLineEnd.size());
  (void)file_sink.Write({line.data(), used + kLineEnd.size()});
}

// Writes one line naming the file or stream that failed and the system's
// reason on standard error, and returns the failure status.
int ReportIoFailure(std::string_view action, std::string_view name, int error) {
  WriteLineDirect(StandardErrorFile(), {"rcpcnv: cannot ", action, " ", name,
                                        ": ", ErrorText(error)});
  return kExitIoFailure;
}

// Reports an output that could not be given its name; where the temporary
// file is left, names it and says what to do with it.
int ReportCommitFailure(std::string_view name, int error,
                        const OutputFile& output) {
  std::string_view left = output.left_temporary();
  if (output.found_stranger()) {
    constexpr std::string_view kTook =
        ": another file took its name during the run";
    if (output.conversion_kept()) {
      WriteLineDirect(
          StandardErrorFile(),
          {"rcpcnv: cannot replace ", name, kTook, " and cannot be put back (",
           ErrorText(error), "): that file is now ", left, ", and ", name,
           " holds the conversion"});
    } else if (!left.empty()) {
      WriteLineDirect(
          StandardErrorFile(),
          {"rcpcnv: cannot replace ", name, kTook,
           "; it is left as it is, and the conversion is in ", left});
    } else {
      WriteLineDirect(StandardErrorFile(),
                      {"rcpcnv: cannot replace ", name, kTook,
                       "; it is left as it is, and the conversion was "
                       "removed"});
    }
    return kExitIoFailure;
  }
  if (left.empty()) return ReportIoFailure("replace", name, error);
  if (output.conversion_kept()) {
    WriteLineDirect(StandardErrorFile(),
                    {"rcpcnv: cannot replace ", name, ": ", ErrorText(error),
                     "; the old file is already gone, and the conversion is "
                     "kept in ",
                     left, ": rename that file to ", name});
  } else {
    WriteLineDirect(StandardErrorFile(),
                    {"rcpcnv: cannot replace ", name, ": ", ErrorText(error),
                     "; the temporary file ", left,
                     " cannot be removed either: delete it"});
  }
  return kExitIoFailure;
}

// Removes the temporary file of a run that failed before its end, and
// names it where it is left.
void ReportLeftover(OutputFile& output) {
  if (output.Discard()) return;
  WriteLineDirect(StandardErrorFile(),
                  {"rcpcnv: the temporary file ", output.left_temporary(),
                   " cannot be removed: delete it"});
}

int ReportWriteFailure(const FileSink& sink) {
  return ReportIoFailure("write", sink.name(), sink.error());
}

// Refuses a run whose standard output or standard error is one of its files,
// with one line on standard error; on standard output when standard error
// is the file, and nowhere when both are.
int RefuseStreamOnFile(const StreamOnFile& found) {
  NativeFile fd = StandardErrorFile();
  if (found.error_on_file) {
    fd = found.stream == kStandardError ? StandardOutputFile() : kNoFile;
  }
  if (fd == kNoFile) return kExitRefused;
  if (found.unreadable) {
    WriteLineDirect(fd, {"rcpcnv: ", found.stream,
                         " is a file whose beginning cannot be read, so it "
                         "could be an MKC export; send it to another file"});
  } else if (found.on_export) {
    WriteLineDirect(fd, {"rcpcnv: ", found.stream,
                         " is a file that looks like an MKC export; send it "
                         "to another file"});
  } else {
    WriteLineDirect(fd, {"rcpcnv: ", found.stream, " is the ", found.file,
                         " file ", found.name, "; send it to another file"});
  }
  return kExitRefused;
}

// The console of a run: the writer, its file, and how text is shown on it.
struct Console {
  BufferedWriter& writer;
  const FileSink& sink;
  Shown shown;
};

// Shows `message` + `name` + ") invalid!" on the console, and under it the
// line that says why, made of `reason`; returns the refusal status, or the
// failure status when the console cannot be written.
int RefuseFileName(Console& console, std::string_view message,
                   std::string_view name,
                   std::span<const std::string_view> reason) {
  console.writer.Append(message);
  AppendShown(console.writer, name, console.shown);
  console.writer.AppendLine(") invalid!");
  for (std::string_view piece : reason) {
    AppendShown(console.writer, piece, console.shown);
  }
  console.writer.EndLine();
  if (!console.writer.Flush()) return ReportWriteFailure(console.sink);
  return kExitRefused;
}

int RefuseInput(Console& console, std::string_view name, bool directory,
                int error) {
  constexpr std::string_view kMessage = "MKC file name (";
  if (directory) {
    const std::array<std::string_view, 3> reason = {"rcpcnv: ", name,
                                                    " is a directory"};
    return RefuseFileName(console, kMessage, name, reason);
  }
  const std::array<std::string_view, 4> reason = {"rcpcnv: cannot open ", name,
                                                  ": ", ErrorText(error)};
  return RefuseFileName(console, kMessage, name, reason);
}

// What stands in the line under a refused output: a text as it is, the
// output's name, the input's, or the system's reason.
enum class Slot { kText, kName, kInput, kReason };

struct Piece {
  constexpr Piece() = default;
  // Not explicit, so that a table entry names a text or a slot alone.
  constexpr Piece(const char* words) : text(words) {}
  constexpr Piece(Slot stand_in) : slot(stand_in) {}

  Slot slot = Slot::kText;
  std::string_view text;
};

// Each refusal of an output with the line that says why.
struct OutputReason {
  OutputRefusal refusal;
  std::array<Piece, 7> pieces;
};

constexpr std::array<OutputReason, 10> kOutputReasons = {{
    {OutputRefusal::kCannotWrite,
     {"rcpcnv: cannot open ", Slot::kName, " for writing: ", Slot::kReason}},
    {OutputRefusal::kDirectory, {"rcpcnv: ", Slot::kName, " is a directory"}},
    {OutputRefusal::kSocket,
     {"rcpcnv: ", Slot::kName,
      " is a socket, where no file can be written; name another output "
      "file"}},
    {OutputRefusal::kInput, {"rcpcnv: ", Slot::kName, " is the input file"}},
    {OutputRefusal::kChanged,
     {"rcpcnv: ", Slot::kName,
      " changed while it was checked, or leads to a deleted file"}},
    {OutputRefusal::kNoTemporary,
     {"rcpcnv: cannot create a temporary file beside ", Slot::kName, ": ",
      Slot::kReason}},
    {OutputRefusal::kUnreadable,
     {"rcpcnv: ", Slot::kName, " cannot be read to see what it holds (",
      Slot::kReason,
      "), so it is not replaced; name another output file, or "
      "move ",
      Slot::kName, " away first"}},
    {OutputRefusal::kAttributesLost,
     {"rcpcnv: cannot give the new file the owner and attributes of ",
      Slot::kName, ": ", Slot::kReason}},
    {OutputRefusal::kAppendOnly,
     {"rcpcnv: the folder of ", Slot::kName,
      " is append-only (chattr +a): files may be added to it, but none "
      "renamed or replaced"}},
    {OutputRefusal::kImmutable,
     {"rcpcnv: the folder of ", Slot::kName,
      " is immutable (chattr +i): nothing in it may be added, renamed or "
      "replaced"}},
}};

// The input under another name than the output's, and any refusal without
// a line of its own (kCannotCreate).
constexpr std::array<Piece, 7> kInputUnderAnotherName = {
    "rcpcnv: ", Slot::kName, " is the input file ", Slot::kInput,
    " under another name"};
constexpr std::array<Piece, 7> kCannotCreate = {
    "rcpcnv: cannot create ", Slot::kName, ": ", Slot::kReason};

// An existing file that the run keeps, by what it looks like.
constexpr std::array<Piece, 7> kKeptExport = {
    "rcpcnv: ", Slot::kName,
    " looks like an MKC export, so it is not replaced; name another output "
    "file, or move ",
    Slot::kName, " away first"};
constexpr std::array<Piece, 7> kKeptOther = {
    "rcpcnv: ", Slot::kName,
    " is not empty and is no import file made by rcpcnv, so it is not "
    "replaced; name another output file, or move ",
    Slot::kName, " away first"};

// Why the output was refused: the reason, the system's error number where a
// call failed, and the first bytes of an existing file that is kept.
struct OutputRefused {
  OutputRefusal refusal;
  int error;
  std::string_view beginning;
};

int RefuseOutput(Console& console, std::string_view name,
                 std::string_view input, const OutputRefused& refused) {
  OutputRefusal refusal = refused.refusal;
  // A run out of descriptors could not have made the temporary file either.
  if ((refusal == OutputRefusal::kCannotCreate ||
       refusal == OutputRefusal::kCannotWrite) &&
      (refused.error == EMFILE || refused.error == ENFILE)) {
    refusal = OutputRefusal::kNoTemporary;
  }
  const std::array<Piece, 7>* pieces = &kCannotCreate;
  for (const OutputReason& reason : kOutputReasons) {
    if (reason.refusal == refusal) pieces = &reason.pieces;
  }
  if (refusal == OutputRefusal::kInput && name != input) {
    pieces = &kInputUnderAnotherName;
  }
  if (refusal == OutputRefusal::kRuleRefused) {
    bool mkc_export =
        ClassifyBeginning(refused.beginning) == FileBeginning::kMkcExport;
    pieces = mkc_export ? &kKeptExport : &kKeptOther;
  }
  // What each slot stands for, in the order of Slot.
  const std::array<std::string_view, 4> slots = {
      std::string_view(), name, input, ErrorText(refused.error)};
  // The pieces of a line end at the first one left empty.
  std::array<std::string_view, 7> words;
  std::size_t count = 0;
  for (const Piece& piece : *pieces) {
    if (piece.slot == Slot::kText && piece.text.empty()) break;
    words[count++] = piece.slot == Slot::kText
                         ? piece.text
                         : slots[static_cast<std::size_t>(piece.slot)];
  }
  return RefuseFileName(console, "DK file name (", name,
                        std::span(words.data(), count));
}

// What the run writes to and reads from once the conversion has started.
struct RunStreams {
  FileSource& input;
  OutputFile& output_file;
  FileSink& output_sink;
  BufferedWriter& output;
  FileSink& progress_sink;
  BufferedWriter& progress;
};

// The run's files at the end of its conversion.
class RunFiles final : public ConversionFiles {
 public:
  explicit RunFiles(RunStreams& run) : run_(run) {}
  bool CloseInput() override { return run_.input.Close(); }
  bool CloseOutput() override { return run_.output_sink.Close(); }
  bool KeepOutput() override { return run_.output_file.Commit(&error_); }
  int error() const { return error_; }

 private:
  RunStreams& run_;
  int error_ = 0;
};

// Ends the run as every conversion ends, and maps the outcome to the exit
// status with its line. On every early return the output file's temporary
// file is removed.
int FinishRun(ConversionStatus status, RunStreams& run) {
  RunFiles files(run);
  switch (FinishConversion(status, run.output, run.progress, files)) {
    case ConversionEnd::kConverted:
      return kExitConverted;
    case ConversionEnd::kInputFailed:
      if (run.input.ended_short()) {
        WriteLineDirect(StandardErrorFile(),
                        {"rcpcnv: cannot read ", run.input.name(),
                         ": it became shorter during the run, so the "
                         "conversion would miss its last recipes"});
        return kExitIoFailure;
      }
      return ReportIoFailure("read", run.input.name(), run.input.error());
    case ConversionEnd::kProgressFailed:
      return ReportWriteFailure(run.progress_sink);
    case ConversionEnd::kInputCloseFailed:
      return ReportIoFailure("close", run.input.name(), run.input.error());
    case ConversionEnd::kOutputFailed:
      return ReportWriteFailure(run.output_sink);
    case ConversionEnd::kOutputCloseFailed:
      return ReportIoFailure("close", run.output_sink.name(),
                             run.output_sink.error());
    case ConversionEnd::kNotMkcFile:
      // Whatever had the output's name stays as it was.
      return kExitRefused;
    case ConversionEnd::kOutputNotKept:
      return ReportCommitFailure(run.output_sink.name(), files.error(),
                                 run.output_file);
    case ConversionEnd::kEndOfFileLost:
      // The run has failed in that its last line is lost, but the output is
      // in place, complete: the line says so, as status 2 otherwise means
      // the old file was kept.
      WriteLineDirect(StandardErrorFile(),
                      {"rcpcnv: cannot write ", run.progress_sink.name(), ": ",
                       ErrorText(run.progress_sink.error()), "; ",
                       run.output_sink.name(), " was written in full"});
      return kExitIoFailure;
  }
  return kExitIoFailure;
}

// The run's large parts: the console's writer, the input with its chunk, and
// the writers of progress and output with their buffers. Allocated together,
// once, before the banner, so that none needs room on the stack; each is
// made in its place when the run comes to it.
struct RunParts {
  explicit RunParts(FileSink& console_sink) : console(console_sink) {}

  BufferedWriter console;
  std::optional<FileSource> input;
  std::optional<BufferedWriter> progress;
  std::optional<BufferedWriter> output;
};

// The run from the banner on: console, files, conversion and its end. The
// conversion's tables are allocated once too, before the first record: the
// memory the run touches is the same, whatever the input's size. So is the
// output file's state, with its file names.
int RunFromBanner(int argc, const char* const* argv, bool usable) {
  ConsoleSink console_sink(StandardErrorFile(), kStandardError, false);
  const auto parts = std::make_unique<RunParts>(console_sink);
  BufferedWriter& console = parts->console;
  bool utf8 = TerminalReadsUtf8();
  Console shown_console{console, console_sink,
                        ShownOn(IsTerminal(console_sink.fd()), utf8)};

  if (shown_console.shown != Shown::kAsIs) {
    ClearScreen(console_sink.fd(), console);
  }
  for (std::string_view line : kBannerLines) console.AppendLine(line);
  // A console that cannot be written stops the run before any file is
  // touched.
  if (!console.Flush()) return ReportWriteFailure(console_sink);
  if (!usable) {
    for (std::string_view line : kUsageLines) console.AppendLine(line);
    if (OutputForgotten(argc, argv)) {
      console.Append("rcpcnv: the name of the new file is missing: ");
      AppendShown(console, argv[2], shown_console.shown);
      console.AppendLine(" goes after it, as in the example above");
    }
    if (!console.Flush()) return ReportWriteFailure(console_sink);
    return kExitRefused;
  }
  bool lower_case_titles = LowerCaseTitlesWanted(argc, argv);

  bool input_directory = false;
  int input_error = 0;
  NativeFile input_fd = OpenInput(argv[1], &input_directory, &input_error);
  if (input_fd == kNoFile) {
    return RefuseInput(shown_console, argv[1], input_directory, input_error);
  }
  FileSource& input = parts->input.emplace(input_fd, argv[1], true);
  FileIdentity input_identity;
  if (IdentifyOpenFile(input_fd, &input_identity) &&
      input_identity.kind == FileKind::kRegular) {
    input.ExpectSize(input_identity.size);
  }
  // A name that ends in a folder separator stands for a folder: one that is
  // there is refused as a folder, one that is not as a file that cannot be
  // made.
  std::string_view output_name = argv[2];
  if (output_name.empty() ||
      kFolderSeparators.find(output_name.back()) != std::string_view::npos) {
    int error = FolderError(argv[2]);
    OutputRefused refused = {
        error == 0 ? OutputRefusal::kDirectory : OutputRefusal::kCannotCreate,
        error,
        {}};
    return RefuseOutput(shown_console, argv[2], argv[1], refused);
  }
  const std::unique_ptr<OutputFile> made_output = NewOutputFile();
  OutputFile& output_file = *made_output;
  NativeFile output_fd = output_file.Open(argv[2], input_fd, MayReplace);
  if (output_fd == kNoFile) {
    OutputRefused refused = {output_file.refusal(), output_file.refusal_error(),
                             output_file.beginning()};
    return RefuseOutput(shown_console, argv[2], argv[1], refused);
  }
  // A console named as the output (CON on Windows) is one.
  ConsoleSink output_sink(output_fd, argv[2], true);
  // An output that is a terminal (/dev/tty) is shown what the console is.
  Shown output_shown = ShownOn(IsTerminal(output_fd), utf8);
  TerminalSink output_terminal(output_sink, output_shown);

  console.Append("Converting ");
  AppendShown(console, argv[1], shown_console.shown);
  console.Append(" -----> ");
  AppendShown(console, argv[2], shown_console.shown);
  console.EndLine();
  console.EndLine();
  if (!console.Flush()) return ReportWriteFailure(console_sink);

  // From here on everything for the user goes to the progress stream, with
  // the control bytes of titles and unit words shown as '?' on a terminal.
  ConsoleSink progress_sink(StandardOutputFile(), kStandardOutput, false);
  Shown progress_shown = ShownOn(IsTerminal(progress_sink.fd()), utf8);
  TerminalSink progress_terminal(progress_sink, progress_shown);
  BufferedWriter& progress = parts->progress.emplace(
      progress_shown != Shown::kAsIs ? static_cast<ByteSink&>(progress_terminal)
                                     : static_cast<ByteSink&>(progress_sink));
  // The output, eight times the progress in bytes, is written in larger
  // pieces, for fewer calls into the kernel.
  BufferedWriter& output = parts->output.emplace(
      output_shown != Shown::kAsIs ? static_cast<ByteSink&>(output_terminal)
                                   : static_cast<ByteSink&>(output_sink),
      BufferedWriter::kLargestBufferSize);
  ChangeListing changes(utf8);
  ConversionStatus status = ConvertCollection(
      input, output, progress, lower_case_titles, changes.sink());
  RunStreams run{input,  output_file,   output_sink,
                 output, progress_sink, progress};
  int exit_status = FinishRun(status, run);
  if (exit_status != kExitConverted) ReportLeftover(output_file);
  return changes.Finish(exit_status);
}

int RunWithArguments(int argc, const char* const* argv) {
  std::string_view failed_file;
  int error = 0;
  if (!PrepareProcess(&argc, &argv, &failed_file, &error)) {
    return ReportIoFailure("open", failed_file, error);
  }
  bool usable = UsableArguments(argc, argv);
  // Checked before the banner: that alone would already be written into
  // the file.
  if (usable) {
    StreamOnFile found = FindStreamOnRunFiles(argv[1], argv[2]);
    if (!found.stream.empty()) return RefuseStreamOnFile(found);
  }
  try {
    return RunFromBanner(argc, argv, usable);
  } catch (const std::bad_alloc&) {
    // The buffers and tables are allocated before the first record; on the
    // way out the output file's destructor removed the temporary file.
    WriteLineDirect(StandardErrorFile(),
                    {"rcpcnv: not enough memory for the run"});
    return kExitIoFailure;
  }
}

}  // namespace

// Whatever the run's end, a window of its own stays until the user has read
// it.
int RunConverter(int argc, const char* const* argv) {
  const bool own_window = RunsInOwnConsoleWindow();
  int status = RunWithArguments(argc, argv);
  if (own_window) WaitForKeyBeforeClosing(kCloseWindowLine);
  return status;
}

}  // namespace rcpcnv
