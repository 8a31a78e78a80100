#include "input/empty_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/kernel_versions_testing.h"

namespace rcpcnv {
namespace {

const auto kVersions = KernelVersions(
    "CountEmptyFields", CountEmptyFields, CountEmptyFieldsByBytes,
    RCPCNV_VECTOR_OR_PORTABLE(CountEmptyFieldsBySse2, nullptr));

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
// buffer that ends 15 bytes after the LF the reader puts behind its bytes,
// so that the sanitizer build reports a read further on; those 15 bytes are
// repeats that must not count. Every implementation must give the same
// count.
TEST(EmptyFieldsTest, CountsWholeRepeatsUpToTheFirstBreak) {
  for (const auto& version : kVersions) {
    for (int run = 0; run <= 40; ++run) {
      for (const std::string& ending : kEndings) {
        std::string text;
        for (int i = 0; i < run; ++i) text += "\",\"";
        text += ending;
        SCOPED_TRACE(testing::Message() << version.name << ", " << run
                                        << " repeats, then [" << ending << "]");
        // Endings that begin a whole repeat of their own add one.
        const std::size_t extra = ending.rfind("\",\"", 0) == 0 ? 1 : 0;
        // Ended by the LF at every byte, the count is that of the whole
        // repeats before it.
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
          std::vector<char> bytes(text.data(), text.data() + cut);
          bytes.push_back('\n');
          for (int i = 0; i < 5; ++i)
            bytes.insert(bytes.end(), {'"', ',', '"'});
          const std::size_t whole = std::min<std::size_t>(
              cut / 3, static_cast<std::size_t>(run) + extra);
          ASSERT_EQ(version.run(bytes.data()), whole)
              << "LF after " << cut << " bytes";
        }
      }
    }
  }
}

}  // namespace
}  // namespace rcpcnv
