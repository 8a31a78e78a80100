#include "platform/environment.h"

#include <cstdlib>

namespace rcpcnv {

// Only whether a variable is set matters, so its text needs no conversion
// from the system's character set.
bool EnvironmentVariableSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

}  // namespace rcpcnv
