// What each system's output file does behind OutputFile, and what their
// temporary files share: the name beside the output and its random letters.
// For the platform layer's own files.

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

// One system's output file, kept between the steps; OutputFile forwards to
// it, and its contracts are OutputFile's.
class OutputFileState {
 public:
  OutputFileState() = default;
  // Removes the temporary file, if Commit has not given it the output's name.
  virtual ~OutputFileState() = default;
  OutputFileState(const OutputFileState&) = delete;
  OutputFileState& operator=(const OutputFileState&) = delete;

  virtual NativeFile Open(const char* name, NativeFile input) = 0;
  void set_rule(ReplaceRule rule) { rule_ = rule; }
  std::string_view beginning() const {
    return {beginning_.data(), beginning_size_};
  }
  virtual bool Commit(int* error) = 0;
  // Empty, and false, where a failed rename leaves the old output as it was
  // and removes the temporary file.
  virtual std::string_view left_temporary() const { return {}; }
  virtual bool conversion_kept() const { return false; }
  virtual bool found_stranger() const { return false; }
  virtual bool Discard() { return true; }

  OutputRefusal refusal() const { return refusal_; }
  int refusal_error() const { return refusal_error_; }

 protected:
  // Notes why the output is refused and returns kNoFile.
  NativeFile Refuse(OutputRefusal refusal, int error) {
    refusal_ = refusal;
    refusal_error_ = error;
    return kNoFile;
  }

  // Reads the first bytes of the existing regular output open as `file` and
  // asks the caller's rule about them: kNone when it may be replaced, else
  // the refusal, noted, with the system's error number of a failed read.
  OutputRefusal LookAtExisting(NativeFile file);

  OutputRefusal refusal_ = OutputRefusal::kNone;
  int refusal_error_ = 0;

 private:
  ReplaceRule rule_ = nullptr;
  std::array<char, kBeginningSize> beginning_{};
  std::size_t beginning_size_ = 0;
};

// This system's output file, before Open.
std::unique_ptr<OutputFileState> NewOutputFileState();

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
