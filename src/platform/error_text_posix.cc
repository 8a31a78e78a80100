/*
 * Returns strerror's own pointer, so a later call may overwrite the text.
 */
#include "platform/error_text.h"

#include <cstring>

namespace rcpcnv {

const char* ErrorText(int error) { return std::strerror(error); }

}  // namespace rcpcnv
