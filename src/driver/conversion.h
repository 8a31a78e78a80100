// The conversion itself: every record of an MKC text export read, mapped
// into the recipe store and written as an import-format block, with one
// progress line per record. It works on a byte source and two writers, so
// the command line, tests and the fuzzer all run the same code.

#ifndef RCPCNV_DRIVER_CONVERSION_H_
#define RCPCNV_DRIVER_CONVERSION_H_

#include <string_view>

#include "common/buffered_writer.h"
#include "common/byte_stream.h"
#include "driver/recipe_changes.h"

namespace rcpcnv {

// The progress stream's last line, written once the output is safe.
inline constexpr std::string_view kEndOfFileLine = "End of File!";

enum class ConversionStatus {
  kConverted,       // every record written
  kNotMkcFile,      // the input's first byte is not a double quote
  kInputFailed,     // reading the input failed
  kOutputFailed,    // writing the output failed
  kProgressFailed,  // writing the progress stream failed
};

// Converts all of `input` into `output`, writing progress lines and unit
// warnings to `progress`. Stops at the first failure; what was written by
// then stays written. Neither writer is flushed at the end, and the progress
// stream does not get kEndOfFileLine: the caller flushes and closes the
// output first, and writes it only once that has succeeded. Given
// `changes`, it reports there what it changed in each recipe, after the
// recipe is written; without, it looks for no change at all.
ConversionStatus ConvertCollection(ByteSource& input, BufferedWriter& output,
                                   BufferedWriter& progress,
                                   bool lower_case_titles,
                                   ChangeSink* changes = nullptr);

}  // namespace rcpcnv

#endif  // RCPCNV_DRIVER_CONVERSION_H_
