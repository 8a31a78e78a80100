/*
 * Checks that each implementation finds the same set of filled fields, and that ranges and visits
 * read such a set correctly. A field's number is one more than its bit position. Sets are compared
 * whole, so a stray bit fails as surely as a missing one.
 */
#include "input/filled_fields.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "common/kernel_versions_testing.h"

namespace rcpcnv {
namespace {

const auto kVersions =
    KernelVersions("FilledFields", FilledFields, FilledFieldsByBytes,
                   RCPCNV_VECTOR_OR_PORTABLE(FilledFieldsBySse2, nullptr));

// Each field alone filled, with every size a field may have, and with the
// others empty or all filled; the groups of sixteen meet and overlap at
// fields 16, 17, 32, 33, 35 and 48.
TEST(FilledFieldsTest, EveryImplementationFindsEachFilledField) {
  for (const auto& version : kVersions) {
    for (int number = 1; number <= kFieldCount; ++number) {
      // As signed bytes 128 and 255 are negative, so a signed test for sizes above zero would miss
      // them.
      for (int given : {1, 2, 50, 128, 255}) {
        const auto size = static_cast<std::uint8_t>(given);
        SCOPED_TRACE(testing::Message() << version.name << ", field " << number
                                        << " of size " << given);
        std::array<std::uint8_t, kFieldCount> sizes{};
        sizes[static_cast<std::size_t>(number - 1)] = size;
        EXPECT_EQ(version.run(sizes), FieldSet{1} << (number - 1));

        sizes.fill(size);
        sizes[static_cast<std::size_t>(number - 1)] = 0;
        // Bits 50 to 63 stand for no field and must stay clear, although inverting a set of empty
        // fields turns them on.
        const FieldSet all = (FieldSet{1} << kFieldCount) - 1;
        EXPECT_EQ(version.run(sizes), all & ~(FieldSet{1} << (number - 1)));
      }
    }
  }
}

// For 13 to 14, shifting all ones right by 64 - 14 keeps bits 0 to 13, and removing bits 0 to 11
// leaves bits 12 and 13.
TEST(FilledFieldsTest, FieldsBetweenKeepsOnlyTheRange) {
  const FieldSet all = (FieldSet{1} << kFieldCount) - 1;
  struct Case {
    int first;
    int last;
    FieldSet expected;
  };
  const Case cases[] = {
      {1, 1, 0b1},
      {1, kFieldCount, all},
      {13, 14, FieldSet{0b11} << 12},
      {16, 31, FieldSet{0xffff} << 15},
      {32, kFieldCount, all & ~((FieldSet{1} << 31) - 1)},
      {kFieldCount, kFieldCount, FieldSet{1} << (kFieldCount - 1)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FieldsBetween(all, c.first, c.last), c.expected)
        << c.first << " to " << c.last;
    EXPECT_EQ(FieldsBetween(0, c.first, c.last), 0u);
  }
  // Fields outside the record buffer are never in a range.
  EXPECT_EQ(FieldsBetween(~FieldSet{0}, 32, kFieldCount),
            all & ~((FieldSet{1} << 31) - 1));
}

TEST(FilledFieldsTest, ForEachFieldVisitsInOrderOfNumbers) {
  std::vector<int> visited;
  ForEachField(FieldSet{1} | FieldSet{1} << 15 | FieldSet{1} << 49,
               [&](int number) { visited.push_back(number); });
  EXPECT_EQ(visited, (std::vector<int>{1, 16, 50}));
  visited.clear();
  // An empty set must end the loop before the first visit: counting the trailing zeros of 0 gives
  // 64, which would name a field 65.
  ForEachField(0, [&](int number) { visited.push_back(number); });
  EXPECT_TRUE(visited.empty());
}

}  // namespace
}  // namespace rcpcnv
