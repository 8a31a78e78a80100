// Text for a terminal. A title, a unit word or a file name may hold bytes
// that a terminal takes as commands (ESC sequences that set the window
// title or clear the screen, a bare carriage return that writes over a
// line, the C1 controls that an 8-bit terminal takes as ESC sequences);
// where a stream is a terminal, each such byte or character from the input
// or the arguments is shown as '?'. Files and pipes get the exact bytes.

#ifndef RCPCNV_DRIVER_TERMINAL_TEXT_H_
#define RCPCNV_DRIVER_TERMINAL_TEXT_H_

#include <array>
#include <cstddef>
#include <string_view>

#include "common/buffered_writer.h"
#include "common/byte_stream.h"

namespace rcpcnv {

// How text is shown on a stream: as it is (a file or a pipe), or on a
// terminal that reads UTF-8, where the C1 controls are the characters
// U+0080 to U+009F (bytes C2 80 to C2 9F), or on one that reads one byte
// a character, where they are the bytes 0x80 to 0x9F.
enum class Shown { kAsIs, kUtf8Terminal, kByteTerminal };

// How text is shown on a stream that is a `terminal` or not, where the
// terminal's character set is UTF-8 when `utf8`.
inline Shown ShownOn(bool terminal, bool utf8) {
  if (!terminal) return Shown::kAsIs;
  return utf8 ? Shown::kUtf8Terminal : Shown::kByteTerminal;
}

// Shows the bytes of a text one by one as a terminal of the given kind
// must get them: the C0 controls (0 to 31) and DEL as '?', and the C1
// controls as one '?' each. A C2 byte is held until the byte after it tells
// whether it begins a C1 control.
class ShownBytes {
 public:
  explicit ShownBytes(Shown shown) : shown_(shown) {}

  // Puts what `c` shows as at `to`, at most two bytes; returns where it
  // ends.
  char* Put(char c, char* to);
  // Puts a held byte, if any, at `to`; returns where it ends.
  char* Release(char* to);

 private:
  Shown shown_;
  bool lead_held_ = false;  // the last byte given was a C2, not yet shown
};

// Copies `text` to `to`, which has room for it, shown as `shown` says.
// Returns where the copy ends.
char* CopyShown(char* to, std::string_view text, Shown shown);

// Appends `text` to `writer`, shown as `shown` says.
void AppendShown(BufferedWriter& writer, std::string_view text, Shown shown);

// A sink in front of another that shows the text passing through it as a
// terminal of the kind `shown` must get it, all but the CR LF that ends
// every line the program writes. A line of the input ends at its LF, so no
// CR LF in what the program writes comes from the input.
class TerminalSink : public ByteSink {
 public:
  TerminalSink(ByteSink& sink, Shown shown) : sink_(sink), bytes_(shown) {}
  bool Write(std::string_view bytes) override;

 private:
  ByteSink& sink_;
  ShownBytes bytes_;
  bool carriage_return_held_ = false;  // the last byte given was a CR
};

}  // namespace rcpcnv

#endif  // RCPCNV_DRIVER_TERMINAL_TEXT_H_
