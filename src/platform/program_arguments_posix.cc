#include "platform/program_arguments.h"

namespace rcpcnv {

// The names are bytes to the system; passed on unchanged, each one opens the
// file it names whatever its encoding.
void UseUtf8Arguments(int*, const char* const**) {}

}  // namespace rcpcnv
