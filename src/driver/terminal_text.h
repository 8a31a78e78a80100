// Text for a terminal. A title, a unit word or a file name may hold bytes
// that a terminal takes as commands (ESC sequences that set the window
// title or clear the screen, a bare carriage return that writes over a
// line); where a stream is a terminal, each such byte from the input or the
// arguments is shown as '?'. Files and pipes get the exact bytes.

#ifndef RCPCNV_DRIVER_TERMINAL_TEXT_H_
#define RCPCNV_DRIVER_TERMINAL_TEXT_H_

#include <array>
#include <cstddef>
#include <string_view>

#include "common/buffered_writer.h"
#include "common/byte_stream.h"

namespace rcpcnv {

// The bytes 0 to 31 and 127.
inline bool IsControlByte(char c) {
  auto byte = static_cast<unsigned char>(c);
  return byte < 32 || byte == 127;
}

// Copies `text` to `to`, which has room for it, with every control byte
// shown as '?'. Returns where the copy ends.
char* CopyShown(char* to, std::string_view text);

// Appends `text` to `writer`, shown as CopyShown shows it when `terminal`,
// as it is otherwise.
void AppendShown(BufferedWriter& writer, std::string_view text, bool terminal);

// A sink in front of another that shows the control bytes passing through
// it as '?', all but the CR LF that ends every line the program writes. A
// line of the input ends at its LF, so no CR LF in what the program writes
// comes from the input.
class TerminalSink : public ByteSink {
 public:
  explicit TerminalSink(ByteSink& sink) : sink_(sink) {}
  bool Write(std::string_view bytes) override;

 private:
  ByteSink& sink_;
  bool carriage_return_held_ = false;  // the last byte given was a CR
};

}  // namespace rcpcnv

#endif  // RCPCNV_DRIVER_TERMINAL_TEXT_H_
