// What the systems' temporary files share: the name beside the output and
// its random letters. For the platform layer's own files.

#ifndef RCPCNV_PLATFORM_OUTPUT_FILE_STATE_H_
#define RCPCNV_PLATFORM_OUTPUT_FILE_STATE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "platform/file_identity.h"
#include "platform/native_file.h"
#include "platform/output_file.h"

namespace rcpcnv {

// Put after a dot and the output's name to name the temporary file; the X's
// become random letters.
inline constexpr std::string_view kTemporarySuffix = ".rcpcnv-XXXXXX";
inline constexpr std::size_t kRandomLetterCount = 6;
// New names tried before the folder is taken as unable to hold one.
inline constexpr int kTemporaryTries = 100;

// Fills `letters` with letters and digits drawn at random.
void RandomLetters(std::span<char, kRandomLetterCount> letters);

// The system's part of it: fills `bytes` from the system's random source,
// false when that has none to give; and what stands in for it then, the
// clock and the process's number mixed.
bool SystemRandomBytes(std::span<unsigned char> bytes);
// The error number of the system call that failed last.
int LastFileError();
std::uint64_t FallbackSeed();

}  // namespace rcpcnv

#endif  // RCPCNV_PLATFORM_OUTPUT_FILE_STATE_H_
