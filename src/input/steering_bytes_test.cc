#include "input/steering_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rcpcnv {
namespace {

using FindFunction = const char* (*)(const char*);

struct Implementation {
  const char* name;
  FindFunction out_of_quotes;
  FindFunction in_quotes;
};

const Implementation kImplementations[] = {
    {"FindSteeringByte", FindSteeringByte<false>, FindSteeringByte<true>},
    {"FindSteeringByteByBytes", FindSteeringByteByBytes<false>,
     FindSteeringByteByBytes<true>},
#if RCPCNV_SSE2
    {"FindSteeringByteBySse2", FindSteeringByteBySse2<false>,
     FindSteeringByteBySse2<true>},
#endif
};

// Every steering byte after every number of ordinary bytes from 0 to 40,
// among them bytes that only look special (NUL, bytes above 127, the
// blank), each held in a buffer that ends 15 bytes after it, so that the
// sanitizer build reports a read further on; in quotes the comma is
// ordinary and the search goes on to the LF behind it.
TEST(SteeringBytesTest, FindsTheFirstSteeringByteAfterAnyRun) {
  const std::string ordinary = std::string("a\0 \xE9\x80\xFF-\t", 8);
  for (const Implementation& implementation : kImplementations) {
    for (char steering : {'"', ',', '\r', '\n'}) {
      for (std::size_t before = 0; before <= 40; ++before) {
        SCOPED_TRACE(testing::Message()
                     << implementation.name << ", byte " << int{steering}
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
        EXPECT_EQ(implementation.out_of_quotes(p) - p,
                  static_cast<std::ptrdiff_t>(before));
        const std::size_t in_quotes = steering == ',' ? before + 2 : before;
        EXPECT_EQ(implementation.in_quotes(p) - p,
                  static_cast<std::ptrdiff_t>(in_quotes));
      }
    }
  }
}

}  // namespace
}  // namespace rcpcnv
