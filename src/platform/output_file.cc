/*
 * Holds the steps of an output that need no particular system: Open identifies the input before
 * OpenFile runs, and LookAtExisting puts an existing file's first bytes to the rule that Open
 * stored.
 */
#include "platform/output_file.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/output_file_state.h"

namespace rcpcnv {

void RandomLetters(std::span<char, kRandomLetterCount> letters) {
  constexpr std::string_view kRandomLetters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::array<unsigned char, kRandomLetterCount> random;
  if (!SystemRandomBytes(random)) {
    std::uint64_t mixed = FallbackSeed();
    for (unsigned char& byte : random) {
      byte = static_cast<unsigned char>(mixed);
      // Unsigned arithmetic wraps at 64 bits; the shift then folds high bits into the low byte
      // that the next round takes.
      mixed = mixed * 6364136223846793005u + 1442695040888963407u;
      mixed ^= mixed >> 29;
    }
  }
  for (std::size_t i = 0; i < random.size(); ++i) {
    // The remainder keeps the index within the 62 characters: 61 gives '9', 62 gives 'A' again.
    letters[i] = kRandomLetters[random[i] % kRandomLetters.size()];
  }
}

NativeFile OutputFile::Open(const char* name, NativeFile input,
                            ReplaceRule may_replace) {
  rule_ = may_replace;
  FileIdentity identity;
  if (!IdentifyOpenFile(input, &identity)) {
    return Refuse(OutputRefusal::kCannotCreate, LastFileError());
  }
  return OpenFile(name, identity);
}

OutputRefusal OutputFile::LookAtExisting(NativeFile file) {
  std::ptrdiff_t got = ReadBeginning(file, beginning_);
  if (got < 0) {
    refusal_error_ = LastFileError();
    return refusal_ = OutputRefusal::kUnreadable;
  }
  // Set before the rule is asked, as beginning() shows only this many bytes.
  beginning_size_ = static_cast<std::size_t>(got);
  // Without a rule, nothing is replaced.
  if (rule_ != nullptr && rule_(beginning())) return OutputRefusal::kNone;
  return refusal_ = OutputRefusal::kRuleRefused;
}

}  // namespace rcpcnv
