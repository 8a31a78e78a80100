#include "platform/standard_streams.h"

#include <cstddef>
#include <string_view>

namespace rcpcnv {

// Compared a byte at a time: the name comes from the environment, of no
// length known to the compiler.
bool LocaleIsUtf8(std::string_view locale) {
  // language_territory.charset@modifier
  std::string_view name = locale.substr(0, locale.find('@'));
  std::size_t dot = name.find('.');
  std::string_view charset =
      dot == std::string_view::npos ? name : name.substr(dot + 1);
  constexpr std::string_view kNormalUtf8 = "utf8";
  std::size_t matched = 0;
  for (char byte : charset) {
    // Letters in either case and digits count; the C library drops the rest.
    bool letter = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
    bool digit = byte >= '0' && byte <= '9';
    if (!letter && !digit) continue;
    char lower =
        letter && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
    if (matched == kNormalUtf8.size() || lower != kNormalUtf8[matched]) {
      return false;
    }
    ++matched;
  }
  return matched == kNormalUtf8.size();
}

}  // namespace rcpcnv
