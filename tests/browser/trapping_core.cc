// A converter that reads the whole file, counts 41 recipes and then fails
// as a fault would make it fail: the page must name a conversion that
// stopped part of the way through, not one that could not start. It has
// the real module's imports and the exports the worker uses.

#include <cstdint>

extern "C" {
__attribute__((import_module("env"), import_name("read_input"))) std::int32_t
ReadInput(char* buffer, std::uint32_t size);
}

namespace {
char chunk[64 * 1024];
}  // namespace

extern "C" __attribute__((export_name("convert_listing_changes"))) std::int32_t
Convert(std::int32_t) {
  while (ReadInput(chunk, sizeof chunk) > 0) {
  }
  __builtin_trap();
}

extern "C" __attribute__((export_name("recipes"))) std::uint32_t Recipes() {
  return 41;
}
