/*
 * Runs TerminalReadsUtf8 against a table of settings for the three locale variables, changing the
 * process's real environment. A LocaleVariables object saves the old values when built and
 * restores them when destroyed, so it has to exist before the first Set.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <optional>
#include <string>

#include "platform/standard_streams.h"

namespace rcpcnv {
namespace {

// In the order TerminalReadsUtf8 asks for them; the index given to Set and the places in saved_
// follow it.
constexpr std::array<const char*, 3> kLocaleVariables = {"LC_ALL", "LC_CTYPE",
                                                         "LANG"};

// Sets the locale variables for one test and puts back what they were.
class LocaleVariables {
 public:
  LocaleVariables() {
    for (std::size_t i = 0; i < kLocaleVariables.size(); ++i) {
      const char* value = ::getenv(kLocaleVariables[i]);
      // Kept as a string of its own, since a later setenv may change what getenv's pointer leads
      // to.
      if (value != nullptr) saved_[i] = value;
    }
  }
  ~LocaleVariables() {
    for (std::size_t i = 0; i < kLocaleVariables.size(); ++i) Set(i, saved_[i]);
  }
  // No value removes the variable, while an empty one leaves it set to nothing: two different
  // inputs for TerminalReadsUtf8.
  static void Set(std::size_t i, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(kLocaleVariables[i], value->c_str(), 1);
    } else {
      ::unsetenv(kLocaleVariables[i]);
    }
  }

 private:
  std::array<std::optional<std::string>, 3> saved_;
};

struct LocaleCase {
  std::optional<std::string> lc_all, lc_ctype, lang;
  bool reads_utf8;
};

TEST(TerminalReadsUtf8Test, FollowsTheFirstLocaleVariableSet) {
  // The charset starts as UTF-8 but runs on, so the first x after the four matches rejects it.
  const std::string long_name = "en_GB.UTF-8" + std::string(300, 'x');
  const LocaleCase cases[] = {
      {{}, {}, {}, false},
      {{}, {}, "en_GB.UTF-8", true},
      {{}, {}, "de_DE.utf8@euro", true},
      {{}, {}, "en_US.UTF8", true},
      {{}, {}, "en_US.utf-8@", true},
      {{}, {}, "C", false},
      {{}, {}, "C.UTF-8", true},
      {{}, {}, "en_US.ISO-8859-1", false},
      {{}, {}, "en_GB.UTF-89", false},
      {{}, {}, "en_GB.UTF-", false},
      {{}, {}, "en_GB.", false},
      {{}, {}, long_name, false},
      {{}, {}, "en_GB.UTF-8@" + std::string(300, 'x'), true},
      {"C", {}, "en_GB.UTF-8", false},
      {"", "en_GB.UTF-8", "C", true},
      {{}, "POSIX", "en_GB.UTF-8", false},
  };
  LocaleVariables restore;
  for (const LocaleCase& c : cases) {
    LocaleVariables::Set(0, c.lc_all);
    LocaleVariables::Set(1, c.lc_ctype);
    LocaleVariables::Set(2, c.lang);
    EXPECT_EQ(TerminalReadsUtf8(), c.reads_utf8)
        << "LC_ALL=" << c.lc_all.value_or("(unset)")
        << " LC_CTYPE=" << c.lc_ctype.value_or("(unset)")
        << " LANG=" << c.lang.value_or("(unset)");
  }
}

}  // namespace
}  // namespace rcpcnv
