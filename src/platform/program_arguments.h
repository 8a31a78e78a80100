// The program's arguments as the user typed them, in UTF-8 on every system.

#ifndef RCPCNV_PLATFORM_PROGRAM_ARGUMENTS_H_
#define RCPCNV_PLATFORM_PROGRAM_ARGUMENTS_H_

namespace rcpcnv {

// Gives *argc and *argv, as main() received them, the arguments in UTF-8.
// POSIX systems pass them on as they are, bytes unchanged. On Windows they
// are read again from the wide command line, so that a name in any language
// arrives whole rather than in the code page's approximation; they stay
// valid until the program ends.
void UseUtf8Arguments(int* argc, const char* const** argv);

}  // namespace rcpcnv

#endif  // RCPCNV_PLATFORM_PROGRAM_ARGUMENTS_H_
