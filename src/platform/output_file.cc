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
      mixed = mixed * 6364136223846793005u + 1442695040888963407u;
      mixed ^= mixed >> 29;
    }
  }
  for (std::size_t i = 0; i < random.size(); ++i) {
    letters[i] = kRandomLetters[random[i] % kRandomLetters.size()];
  }
}

OutputFile::OutputFile() : state_(NewOutputFileState()) {}
OutputFile::~OutputFile() = default;

NativeFile OutputFile::Open(const char* name, NativeFile input,
                            ReplaceRule may_replace) {
  state_->set_rule(may_replace);
  return state_->Open(name, input);
}
std::string_view OutputFile::beginning() const { return state_->beginning(); }

OutputRefusal OutputFileState::LookAtExisting(NativeFile file) {
  std::ptrdiff_t got = ReadBeginning(file, beginning_);
  if (got < 0) {
    refusal_error_ = LastFileError();
    return refusal_ = OutputRefusal::kUnreadable;
  }
  beginning_size_ = static_cast<std::size_t>(got);
  // Without a rule, nothing is replaced.
  if (rule_ != nullptr && rule_(beginning())) return OutputRefusal::kNone;
  return refusal_ = OutputRefusal::kRuleRefused;
}
OutputRefusal OutputFile::refusal() const { return state_->refusal(); }
int OutputFile::refusal_error() const { return state_->refusal_error(); }
bool OutputFile::Commit(int* error) { return state_->Commit(error); }
std::string_view OutputFile::left_temporary() const {
  return state_->left_temporary();
}
bool OutputFile::conversion_kept() const { return state_->conversion_kept(); }
bool OutputFile::found_stranger() const { return state_->found_stranger(); }
bool OutputFile::Discard() { return state_->Discard(); }

}  // namespace rcpcnv
