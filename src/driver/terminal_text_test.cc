#include "driver/terminal_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/test_doubles.h"

namespace rcpcnv {
namespace {

// Each case is written to the sink in the pieces given; a CR LF that the
// pieces split still ends a line.
TEST(TerminalSinkTest, ShowsControlBytesAsQuestionMarksAndKeepsLineEnds) {
  struct Case {
    std::vector<std::string> pieces;
    std::string shown;
  };
  const Case cases[] = {
      {{"Soup\r\n"}, "Soup\r\n"},
      {{"Soup\r", "\nStew\r\n"}, "Soup\r\nStew\r\n"},
      {{"\x1b]0;title\x07"}, "?]0;title?"},
      {{"a\rb\r\r\n"}, "a?b?\r\n"},
      {{"a\n\x7f", std::string(1, '\0')}, "a???"},
      {{"\xe9t\xe9\r\n"}, "\xe9t\xe9\r\n"},
      {{std::string(5000, '\x1b') + "\r\n"}, std::string(5000, '?') + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.pieces));
    StringSink memory;
    TerminalSink sink(memory);
    for (const std::string& piece : c.pieces) EXPECT_TRUE(sink.Write(piece));
    EXPECT_EQ(memory.bytes(), c.shown);
  }
}

}  // namespace
}  // namespace rcpcnv
