#include "input/empty_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rcpcnv {
namespace {

using CountFunction = std::size_t (*)(const char*, const char*);

struct Implementation {
  const char* name;
  CountFunction count;
};

const Implementation kImplementations[] = {
    {"CountEmptyFields", CountEmptyFields},
    {"CountEmptyFieldsByBytes", CountEmptyFieldsByBytes},
#if defined(__SSE2__)
    {"CountEmptyFieldsBySse2", CountEmptyFieldsBySse2},
#endif
};

// What may follow a run of empty fields: the text of the next field, the
// end of the record, a break in the middle of a repeat, or nothing at all.
const std::string kEndings[] = {"",
                                "Salt\",\"",
                                "\"\r\n",
                                "\"\n",
                                "\"",
                                "\",",
                                "\" ,\"",
                                "\"x\"",
                                "\",,\"",
                                "\",\"\"",
                                std::string(1, '\0'),
                                "\xff\",\""};

// Every run length from 0 to 40 repeats before every ending, each held in a
// buffer of exactly its own length, so that the sanitizer build reports a
// read past the end; every implementation must give the same count.
TEST(EmptyFieldsTest, CountsWholeRepeatsUpToTheFirstBreak) {
  for (const Implementation& implementation : kImplementations) {
    for (int run = 0; run <= 40; ++run) {
      for (const std::string& ending : kEndings) {
        std::string text;
        for (int i = 0; i < run; ++i) text += "\",\"";
        text += ending;
        SCOPED_TRACE(testing::Message() << implementation.name << ", " << run
                                        << " repeats, then [" << ending << "]");
        const std::vector<char> bytes(text.begin(), text.end());
        const char* begin = bytes.data();
        const char* end = begin + bytes.size();
        // Endings that begin a whole repeat of their own add one.
        const std::size_t extra = ending.rfind("\",\"", 0) == 0 ? 1 : 0;
        EXPECT_EQ(implementation.count(begin, end),
                  static_cast<std::size_t>(run) + extra);
        // Cut short at every byte, the count is that of the whole repeats
        // left.
        for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
          const std::size_t whole = std::min<std::size_t>(
              cut / 3, static_cast<std::size_t>(run) + extra);
          ASSERT_EQ(implementation.count(begin, begin + cut), whole)
              << "cut after " << cut << " bytes";
        }
      }
    }
  }
}

}  // namespace
}  // namespace rcpcnv
