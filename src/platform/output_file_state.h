// What the systems' temporary files share: the name beside the output and
// its random letters. For the platform layer's own files.

#ifndef RCPCNV_PLATFORM_OUTPUT_FILE_STATE_H_
#define RCPCNV_PLATFORM_OUTPUT_FILE_STATE_H_

#include <algorithm>
#include <array>
#include <cerrno>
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

// Makes the temporary file of the output whose name in its folder is `own`.
// Writes its name into `name`, which holds the longest name in a folder and
// a 0: a dot, `own` cut to fit, the suffix with new random letters at each
// try. `create()` makes the file so named where no other has the name, and
// returns 0, EEXIST where one has, or the system's error number. Returns 0,
// or the error number (EEXIST where every name tried was taken).
template <typename Char, typename Create>
int CreateTemporaryFile(std::basic_string_view<Char> own, std::span<Char> name,
                        Create create) {
  own = own.substr(0, name.size() - 2 - kTemporarySuffix.size());
  Char* end = name.data();
  *end++ = '.';
  end = std::copy(own.begin(), own.end(), end);
  end = std::copy(kTemporarySuffix.begin(), kTemporarySuffix.end(), end);
  *end = 0;
  for (int tries = 0; tries < kTemporaryTries; ++tries) {
    std::array<char, kRandomLetterCount> letters;
    RandomLetters(letters);
    std::copy(letters.begin(), letters.end(), end - kRandomLetterCount);
    int error = create();
    if (error != EEXIST) return error;
  }
  return EEXIST;
}

// The system's part of it: fills `bytes` from the system's random source,
// false when that has none to give; and what stands in for it then, the
// clock and the process's number mixed.
bool SystemRandomBytes(std::span<unsigned char> bytes);
// The error number of the system call that failed last.
int LastFileError();
std::uint64_t FallbackSeed();

}  // namespace rcpcnv

#endif  // RCPCNV_PLATFORM_OUTPUT_FILE_STATE_H_
