// The reason a call into the system failed, as a text for the user.

#ifndef RCPCNV_PLATFORM_ERROR_TEXT_H_
#define RCPCNV_PLATFORM_ERROR_TEXT_H_

namespace rcpcnv {

// The text for an error number that the platform layer gave (errno's): the
// C library's on POSIX systems; on Windows the same texts for the errors that
// have an errno of their own, and the system's text for the rest. Valid
// until the next call.
const char* ErrorText(int error);

}  // namespace rcpcnv

#endif  // RCPCNV_PLATFORM_ERROR_TEXT_H_
