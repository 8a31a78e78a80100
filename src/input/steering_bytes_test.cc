#include "input/steering_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/kernel_versions_testing.h"

namespace rcpcnv {
namespace {

// The versions out of quotes and in quotes, in the same order.
const auto kOutOfQuotes = KernelVersions(
    "FindSteeringByte", FindSteeringByte<false>, FindSteeringByteByBytes<false>,
    RCPCNV_VECTOR_OR_PORTABLE(FindSteeringByteBySse2<false>, nullptr));
const auto kInQuotes = KernelVersions(
    "FindSteeringByte", FindSteeringByte<true>, FindSteeringByteByBytes<true>,
    RCPCNV_VECTOR_OR_PORTABLE(FindSteeringByteBySse2<true>, nullptr));

// Every steering byte after every number of ordinary bytes from 0 to 40,
// among them bytes that only look special (NUL, bytes above 127, the
// blank), each held in a buffer that ends 15 bytes after it, so that the
// sanitizer build reports a read further on; in quotes the comma is
// ordinary and the search goes on to the LF behind it.
TEST(SteeringBytesTest, FindsTheFirstSteeringByteAfterAnyRun) {
  const std::string ordinary = std::string("a\0 \xE9\x80\xFF-\t", 8);
  for (std::size_t version = 0; version < kOutOfQuotes.size(); ++version) {
    for (char steering : {'"', ',', '\r', '\n'}) {
      for (std::size_t before = 0; before <= 40; ++before) {
        SCOPED_TRACE(testing::Message()
                     << kOutOfQuotes[version].name << ", byte " << int{steering}
                     << " after " << before);
        std::vector<char> bytes;
        for (std::size_t i = 0; i < before; ++i) {
          bytes.push_back(ordinary[i % ordinary.size()]);
        }
        bytes.push_back(steering);
        bytes.push_back('x');
        bytes.push_back('\n');
        bytes.insert(bytes.end(), 15, '"');
        const char* p = bytes.data();
        EXPECT_EQ(kOutOfQuotes[version].run(p) - p,
                  static_cast<std::ptrdiff_t>(before));
        const std::size_t in_quotes = steering == ',' ? before + 2 : before;
        EXPECT_EQ(kInQuotes[version].run(p) - p,
                  static_cast<std::ptrdiff_t>(in_quotes));
      }
    }
  }
}

}  // namespace
}  // namespace rcpcnv
