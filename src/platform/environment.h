// The process's environment, as far as the run reads it.

#ifndef RCPCNV_PLATFORM_ENVIRONMENT_H_
#define RCPCNV_PLATFORM_ENVIRONMENT_H_

namespace rcpcnv {

// True when the environment variable `name` is set to a text that is not
// empty.
bool EnvironmentVariableSet(const char* name);

}  // namespace rcpcnv

#endif  // RCPCNV_PLATFORM_ENVIRONMENT_H_
