#include "driver/run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string_view>

#include "common/buffered_writer.h"
#include "common/file_io.h"
#include "driver/console_texts.h"
#include "driver/conversion.h"
#include "driver/file_open.h"

namespace rcpcnv {
namespace {

constexpr std::string_view kStandardOutput = "standard output";
constexpr std::string_view kStandardError = "standard error";

// A closed standard descriptor would be handed out again by open(), and the
// converter would then write its progress into one of its own files. Such a
// descriptor is taken by /dev/null opened read-only instead, so that every
// write to it still fails, and the run reports it.
void HoldClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      ::open("/dev/null", O_RDONLY);
    }
  }
}

bool UsableArguments(int argc, const char* const* argv) {
  if (argc < 3) return false;
  std::string_view input = argv[1];
  std::string_view output = argv[2];
  return !input.empty() && !output.empty() && input != "?";
}

bool LowerCaseTitlesWanted(int argc, const char* const* argv) {
  if (argc < 4) return false;
  std::string_view option = argv[3];
  return option == "/t" || option == "/T";
}

// Writes one line naming the file or stream that failed and the system's
// reason, straight to standard error, and returns the failure status.
int ReportIoFailure(std::string_view action, std::string_view name, int error) {
  FileSink stderr_sink(STDERR_FILENO, kStandardError, false);
  BufferedWriter message(stderr_sink);
  message.Append("rcpcnv: cannot ");
  message.Append(action);
  message.Append(" ");
  message.Append(name);
  message.Append(": ");
  message.Append(std::strerror(error));
  message.EndLine();
  (void)message.Flush();
  return kExitIoFailure;
}

int ReportWriteFailure(const FileSink& sink) {
  return ReportIoFailure("write", sink.name(), sink.error());
}

// Shows `message` + `name` + ") invalid!" on the console; returns the
// refusal status, or the failure status when the console cannot be written.
int RefuseFileName(BufferedWriter& console, const FileSink& console_sink,
                   std::string_view message, std::string_view name) {
  console.Append(message);
  console.Append(name);
  console.AppendLine(") invalid!");
  if (!console.Flush()) return ReportWriteFailure(console_sink);
  return kExitRefused;
}

// Writes the progress and output that are still buffered, closes both files
// and maps the outcome of the conversion to the exit status.
int FinishRun(ConversionStatus status, BufferedWriter& progress,
              FileSink& progress_sink, FileSource& input,
              BufferedWriter& output, FileSink& output_sink) {
  bool progress_ok = progress.Flush();
  if (status == ConversionStatus::kInputFailed) {
    return ReportIoFailure("read", input.name(), input.error());
  }
  if (status == ConversionStatus::kProgressFailed || !progress_ok) {
    return ReportWriteFailure(progress_sink);
  }
  if (!input.Close()) {
    return ReportIoFailure("close", input.name(), input.error());
  }
  if (!output.Flush()) return ReportWriteFailure(output_sink);
  if (!output_sink.Close()) {
    return ReportIoFailure("close", output_sink.name(), output_sink.error());
  }
  return status == ConversionStatus::kNotMkcFile ? kExitRefused
                                                 : kExitConverted;
}

}  // namespace

int RunConverter(int argc, const char* const* argv) {
  // A reader that goes away (a pipe or FIFO closed early) would otherwise
  // kill the run without a word; ignored, the write fails with EPIPE and is
  // reported like any other failed write.
  std::signal(SIGPIPE, SIG_IGN);
  HoldClosedStandardDescriptors();
  FileSink console_sink(STDERR_FILENO, kStandardError, false);
  BufferedWriter console(console_sink);

  if (::isatty(STDERR_FILENO)) console.Append(kClearScreen);
  for (std::string_view line : kBannerLines) console.AppendLine(line);
  // A console that cannot be written stops the run before any file is
  // touched.
  if (!console.Flush()) return ReportWriteFailure(console_sink);
  if (!UsableArguments(argc, argv)) {
    for (std::string_view line : kUsageLines) console.AppendLine(line);
    if (!console.Flush()) return ReportWriteFailure(console_sink);
    return kExitRefused;
  }
  bool lower_case_titles = LowerCaseTitlesWanted(argc, argv);

  int input_fd = OpenInput(argv[1]);
  if (input_fd < 0) {
    return RefuseFileName(console, console_sink, "MKC file name (", argv[1]);
  }
  FileSource input(input_fd, argv[1], true);
  int output_fd = OpenOutput(argv[2], input_fd);
  if (output_fd < 0) {
    return RefuseFileName(console, console_sink, "DK file name (", argv[2]);
  }
  FileSink output_sink(output_fd, argv[2], true);

  console.Append("Converting ");
  console.Append(argv[1]);
  console.Append(" -----> ");
  console.AppendLine(argv[2]);
  console.EndLine();
  if (!console.Flush()) return ReportWriteFailure(console_sink);

  // From here on everything for the user goes to the progress stream.
  FileSink progress_sink(STDOUT_FILENO, kStandardOutput, false);
  BufferedWriter progress(progress_sink);
  BufferedWriter output(output_sink);
  ConversionResult result =
      ConvertCollection(input, output, progress, lower_case_titles);
  return FinishRun(result.status, progress, progress_sink, input, output,
                   output_sink);
}

}  // namespace rcpcnv
