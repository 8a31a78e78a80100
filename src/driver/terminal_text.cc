#include "driver/terminal_text.h"

namespace rcpcnv {
namespace {

constexpr char kUtf8C1Lead = '\xc2';

bool IsC0ControlOrDelete(unsigned char byte) {
  return byte < 32 || byte == 127;
}

bool IsC1Byte(unsigned char byte) { return byte >= 0x80 && byte <= 0x9f; }

}  // namespace

char* ShownBytes::Put(char c, char* to) {
  auto byte = static_cast<unsigned char>(c);
  if (shown_ == Shown::kAsIs) {
    *to++ = c;
    return to;
  }
  if (lead_held_) {
    lead_held_ = false;
    if (IsC1Byte(byte)) {
      *to++ = '?';
      return to;
    }
    *to++ = kUtf8C1Lead;
  }
  if (shown_ == Shown::kUtf8Terminal && c == kUtf8C1Lead) {
    lead_held_ = true;
    return to;
  }
  bool control = IsC0ControlOrDelete(byte) ||
                 (shown_ == Shown::kByteTerminal && IsC1Byte(byte));
  *to++ = control ? '?' : c;
  return to;
}

char* ShownBytes::Release(char* to) {
  if (lead_held_) *to++ = kUtf8C1Lead;
  lead_held_ = false;
  return to;
}

char* CopyShown(char* to, std::string_view text, Shown shown) {
  ShownBytes bytes(shown);
  for (char c : text) to = bytes.Put(c, to);
  return bytes.Release(to);
}

void AppendShown(BufferedWriter& writer, std::string_view text, Shown shown) {
  if (shown == Shown::kAsIs) return writer.Append(text);
  ShownBytes bytes(shown);
  std::array<char, 2> one;
  for (char c : text) {
    char* end = bytes.Put(c, one.data());
    writer.Append({one.data(), static_cast<std::size_t>(end - one.data())});
  }
  char* end = bytes.Release(one.data());
  writer.Append({one.data(), static_cast<std::size_t>(end - one.data())});
}

bool TerminalSink::Write(std::string_view bytes) {
  std::array<char, 4096> shown;
  char* const start = shown.data();
  char* to = start;
  // Each byte given puts at most three: a held CR or C2 and its own two.
  char* const flush_at = start + shown.size() - 3;
  for (char c : bytes) {
    // A CR is decided by the byte after it, which may come with the next
    // write: held until then, it is written as it is before an LF and as
    // '?' before anything else.
    bool after_carriage_return = carriage_return_held_;
    if (carriage_return_held_) {
      carriage_return_held_ = false;
      *to++ = c == '\n' ? '\r' : '?';
    }
    if (c == '\r') {
      to = bytes_.Release(to);
      carriage_return_held_ = true;
    } else if (c == '\n' && after_carriage_return) {
      *to++ = c;
    } else {
      to = bytes_.Put(c, to);
    }
    if (to >= flush_at) {
      if (!sink_.Write({start, static_cast<std::size_t>(to - start)})) {
        return false;
      }
      to = start;
    }
  }
  return to == start ||
         sink_.Write({start, static_cast<std::size_t>(to - start)});
}

}  // namespace rcpcnv
