/*
 * Checks LocaleIsUtf8 on a table of locale names, with no use of the environment.
 */
#include "platform/standard_streams.h"

#include <gtest/gtest.h>

#include <string_view>

namespace rcpcnv {
namespace {

struct LocaleCase {
  std::string_view locale;
  bool utf8;
};

// The last name has its dot after the @: cutting at the @ leaves de_DE, which has no dot, so the
// whole of it is compared and fails at the d.
const LocaleCase kLocales[] = {
    {"C.UTF-8", true},
    {"C.UTF8", true},
    {"C.utf8", true},
    {"en_US.utf8", true},
    {"en_GB.UTF-8", true},
    {"de_DE.utf-8@euro", true},
    {"de_DE.Utf-8", true},
    {"UTF-8", true},  // a Mac's LC_CTYPE over ssh
    {"utf8", true},
    {"C", false},
    {"POSIX", false},
    {"en_US", false},
    {"ISO-8859-1", false},
    {"de_DE.ISO-8859-15@euro", false},
    {"en_US.UTF-16", false},
    {"en_US.UTF-8x", false},
    {"en_US.UTF", false},
    {"en_US.", false},
    {"", false},
    {"de_DE@euro.UTF-8", false},
};

TEST(LocaleTest, CharsetIsReadAsTheCLibraryReadsIt) {
  for (const LocaleCase& c : kLocales) {
    EXPECT_EQ(LocaleIsUtf8(c.locale), c.utf8) << c.locale;
  }
}

}  // namespace
}  // namespace rcpcnv
