#include "driver/terminal_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/test_doubles.h"

namespace rcpcnv {
namespace {

struct Case {
  std::vector<std::string> pieces;
  std::string utf8;         // as a UTF-8 terminal shows it
  std::string single_byte;  // as a terminal of one byte a character does
};

// Each case is written to the sink in the pieces given; a CR LF or a C2 and
// its next byte that the pieces split are still seen together.
const Case kCases[] = {
    {{"Soup\r\n"}, "Soup\r\n", "Soup\r\n"},
    {{"Soup\r", "\nStew\r\n"}, "Soup\r\nStew\r\n", "Soup\r\nStew\r\n"},
    {{"\x1b]0;title\x07"}, "?]0;title?", "?]0;title?"},
    {{"a\rb\r\r\n"}, "a?b?\r\n", "a?b?\r\n"},
    {{"a\n\x7f", std::string(1, '\0')}, "a???", "a???"},
    {{"\x1f\x20~"}, "? ~", "? ~"},
    {{"\xe9t\xe9\r\n"}, "\xe9t\xe9\r\n", "\xe9t\xe9\r\n"},
    {{std::string(5000, '\x1b') + "\r\n"},
     std::string(5000, '?') + "\r\n",
     std::string(5000, '?') + "\r\n"},
    // The C1 controls: CSI, OSC ... ST and NEL, encoded and raw.
    {{"E\xc2\x9d"
      "0;PWNED\xc2\x9c"
      "F\r\n"},
     "E?0;PWNED?F\r\n",
     "E\xc2?0;PWNED\xc2?F\r\n"},
    {{"E\x9d"
      "0;PWNED\x9c"
      "F\r\n"},
     "E\x9d"
     "0;PWNED\x9c"
     "F\r\n",
     "E?0;PWNED?F\r\n"},
    {{"\x9b", "\xc2", "\x85", "\xc2\x9f\xc2\x80"},
     "\x9b???",
     "?\xc2?\xc2?\xc2?"},
    // A C2 before anything else is a letter's first byte, kept.
    {{"Cr\xc3\xa8me \xc2\xa0", "\xc2", "\xa9\xc2\r\n"},
     "Cr\xc3\xa8me \xc2\xa0\xc2\xa9\xc2\r\n",
     "Cr\xc3\xa8me \xc2\xa0\xc2\xa9\xc2\r\n"},
    // Raw UTF-8 of a curly quote holds an 0x80 and an 0x99.
    {{"\xe2\x80\x99"}, "\xe2\x80\x99", "\xe2??"},
};

TEST(TerminalSinkTest, ShowsControlsAsQuestionMarksAndKeepsLineEnds) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.pieces));
    for (Shown shown : {Shown::kUtf8Terminal, Shown::kByteTerminal}) {
      StringSink memory;
      TerminalSink sink(memory, shown);
      for (const std::string& piece : c.pieces) {
        EXPECT_TRUE(sink.Write(piece));
      }
      EXPECT_EQ(memory.bytes(),
                shown == Shown::kUtf8Terminal ? c.utf8 : c.single_byte);
    }
  }
}

// A name is shown piece by piece: a C2 at a piece's end is kept, and CR is
// a control like any other.
TEST(TerminalTextTest, CopyShownShowsOneNameAndKeepsItAsItIsForFiles) {
  struct NameCase {
    std::string name;
    Shown shown;
    std::string copied;
  };
  const NameCase cases[] = {
      {"a\r\n\x1f\xc2\x9b\xc2", Shown::kUtf8Terminal, "a????\xc2"},
      {"a\r\n\x1f\x9b\xc2", Shown::kByteTerminal, "a????\xc2"},
      {"a\r\n\x1f\xc2\x9b", Shown::kAsIs, "a\r\n\x1f\xc2\x9b"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.name));
    std::string copied(c.name.size(), '\0');
    char* end = CopyShown(copied.data(), c.name, c.shown);
    copied.resize(static_cast<std::size_t>(end - copied.data()));
    EXPECT_EQ(copied, c.copied);
    StringSink memory;
    BufferedWriter writer(memory);
    AppendShown(writer, c.name, c.shown);
    ASSERT_TRUE(writer.Flush());
    EXPECT_EQ(memory.bytes(), c.copied);
  }
}

}  // namespace
}  // namespace rcpcnv
