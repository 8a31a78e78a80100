#include "driver/change_listing.h"

#include "common/buffered_writer.h"
#include "driver/run.h"
#include "driver/terminal_text.h"
#include "platform/environment.h"
#include "platform/file_io.h"
#include "platform/standard_streams.h"

namespace rcpcnv {

// Standard error, shown on a terminal as the progress stream is: the list
// holds titles and ingredients from the export.
struct ChangeListing::Parts {
  explicit Parts(bool utf8)
      : file(StandardErrorFile(), kStandardError, false),
        terminal(file, ShownOn(IsTerminal(file.fd()), utf8)),
        writer(ShownOn(IsTerminal(file.fd()), utf8) != Shown::kAsIs
                   ? static_cast<ByteSink&>(terminal)
                   : static_cast<ByteSink&>(file)),
        list(writer) {}

  ConsoleSink file;
  TerminalSink terminal;
  BufferedWriter writer;
  ChangeList list;
};

ChangeListing::ChangeListing(bool utf8) {
  if (EnvironmentVariableSet(kChangesVariable)) {
    parts_ = std::make_unique<Parts>(utf8);
  }
}

ChangeListing::~ChangeListing() = default;

ChangeSink* ChangeListing::sink() { return parts_ ? &parts_->list : nullptr; }

int ChangeListing::Finish(int status) {
  if (!parts_) return status;
  if (status == kExitConverted) parts_->list.AppendSummary();
  // Nothing is left to say where standard error itself failed: the status
  // tells.
  if (!parts_->writer.Flush()) return kExitIoFailure;
  return status;
}

}  // namespace rcpcnv
