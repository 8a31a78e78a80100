#include "driver/terminal_text.h"

namespace rcpcnv {

char* CopyShown(char* to, std::string_view text) {
  for (char c : text) *to++ = IsControlByte(c) ? '?' : c;
  return to;
}

void AppendShown(BufferedWriter& writer, std::string_view text, bool terminal) {
  if (!terminal) return writer.Append(text);
  for (char c : text) writer.Append(IsControlByte(c) ? '?' : c);
}

bool TerminalSink::Write(std::string_view bytes) {
  std::array<char, 4096> shown;
  std::size_t used = 0;
  for (char c : bytes) {
    // A CR is decided by the byte after it, which may come with the next
    // write: held until then, it is written as it is before an LF and as
    // '?' before anything else.
    if (carriage_return_held_) {
      carriage_return_held_ = false;
      shown[used++] = c == '\n' ? '\r' : '?';
    }
    if (c == '\r') {
      carriage_return_held_ = true;
    } else {
      bool line_end = c == '\n' && used > 0 && shown[used - 1] == '\r';
      shown[used++] = IsControlByte(c) && !line_end ? '?' : c;
    }
    if (used >= shown.size() - 1) {
      if (!sink_.Write({shown.data(), used})) return false;
      used = 0;
    }
  }
  return used == 0 || sink_.Write({shown.data(), used});
}

}  // namespace rcpcnv
