#include "input/record_fields.h"

#include <gtest/gtest.h>

#include <string>

namespace rcpcnv {
namespace {

TEST(RecordFieldsTest, FieldsAreNumberedFromOneAndClearedTogether) {
  RecordFields fields;
  fields.Append(1, "Soup");
  fields.Append(50, "last");
  EXPECT_EQ(fields.Field(1), "Soup");
  EXPECT_EQ(fields.Field(50), "last");
  fields.Clear();
  for (int n = 1; n <= kFieldCount; ++n) EXPECT_TRUE(fields.Field(n).empty());
}

// A field viewed in bytes that are about to be overwritten keeps its text
// once copied out of them; fields viewed elsewhere stay views.
TEST(RecordFieldsTest, CopyOutOfKeepsTheTextsOfFieldsInTheRange) {
  std::string block = "Soup" + std::string(FieldText::kCapacity, ' ');
  std::string other = "Stew" + std::string(FieldText::kCapacity, ' ');
  RecordFields fields;
  fields.SetToView(1, std::string_view(block).substr(0, 4));
  fields.SetToView(2, std::string_view(other).substr(0, 4));
  fields.CopyOutOf(2, block.data(), block.data() + block.size());
  block.replace(0, 4, "XXXX");
  EXPECT_EQ(fields.Field(1), "Soup");
  EXPECT_EQ(fields.Field(2).data(), other.data());
  fields.Append(1, " pot");
  EXPECT_EQ(fields.Field(1), "Soup pot");
}

}  // namespace
}  // namespace rcpcnv
