// The command line `rcpcnv ccfilename dkfilename [/t]`: banner and usage
// text on the console (standard error), the two files opened, the conversion
// run with its progress on standard output, and the exit status.

#ifndef RCPCNV_DRIVER_RUN_H_
#define RCPCNV_DRIVER_RUN_H_

namespace rcpcnv {

// The run's exit statuses.
inline constexpr int kExitConverted = 0;
// Unusable arguments, a file that cannot be opened or created, or an input
// that is not an MKC text export.
inline constexpr int kExitRefused = 1;
// A read, write, flush or close failed while the run was going on.
inline constexpr int kExitIoFailure = 2;

// Runs the converter on the program's arguments and returns the exit status.
int RunConverter(int argc, const char* const* argv);

}  // namespace rcpcnv

#endif  // RCPCNV_DRIVER_RUN_H_
