#include "common/decimal_count.h"

#include <gtest/gtest.h>

#include <string>

namespace rcpcnv {
namespace {

TEST(DecimalCountTest, CountsAsItsDecimalDigits) {
  DecimalCount count;
  EXPECT_EQ(count.digits().view(), "0");
  // Every count up to a million, so that each digit carries into a new one.
  for (int expected = 1; expected <= 1000000; ++expected) {
    count.Increment();
    ASSERT_EQ(count.digits().view(), std::to_string(expected));
  }
}

}  // namespace
}  // namespace rcpcnv
