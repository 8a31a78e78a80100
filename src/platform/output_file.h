// The output file of a run. A regular output is never written in place: the
// conversion goes to a new temporary file in the output's folder, named after
// it (".NAME.rcpcnv-XXXXXX" beside NAME), which takes the output's name only
// once it is complete, flushed and closed. Until then whatever had the name
// keeps it untouched, and a failed or interrupted run removes the temporary
// file again. Outputs that cannot be renamed over (a FIFO, a character
// device such as /dev/null, a terminal) are written in place.
//
// The output's name is resolved once, to a folder held open and a name in
// it; every later step (the checks, the temporary file, the rename) is taken
// relative to that folder, so no name swapped in the meantime can redirect
// the write. Windows has no such calls: there the name is made absolute
// once, and a folder swapped in the meantime fails the replacement rather
// than redirecting it.

#ifndef RCPCNV_PLATFORM_OUTPUT_FILE_H_
#define RCPCNV_PLATFORM_OUTPUT_FILE_H_

#include <array>
#include <cstddef>
#include <memory>
#include <string_view>

#include "platform/file_identity.h"
#include "platform/native_file.h"

namespace rcpcnv {

// Why an output was refused, with the system's error number where a call
// failed.
enum class OutputRefusal {
  kNone,
  kCannotCreate,    // a new output: no such folder, a name too long...
  kCannotWrite,     // an existing output that may not be written
  kDirectory,       // a folder
  kSocket,          // a socket, which no file is written to
  kInput,           // the input itself under some name
  kChanged,         // changed while it was looked at, or a /proc link to a
                    // file that no name leads to
  kNoTemporary,     // no temporary file can be made beside it
  kRuleRefused,     // an existing regular file that the caller's rule
                    // keeps: beginning() holds its first bytes
  kUnreadable,      // an existing regular file whose first bytes cannot be
                    // read
  kAttributesLost,  // its owner or attributes could not be given to the
                    // temporary file
  kAppendOnly,      // its folder is append-only (chattr +a): no file there
                    // can be renamed or removed
  kImmutable,       // its folder is immutable (chattr +i)
};

// Told the first bytes of an existing regular file at the output's name
// (all of them, for a file shorter than kBeginningSize), whether the run may
// replace it. A null rule replaces nothing.
using ReplaceRule = bool (*)(std::string_view first_bytes);

// One system's output file, made by NewOutputFile.
class OutputFile {
 public:
  // Removes the temporary file, if Commit has not given it the output's name.
  virtual ~OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens the output `name` (UTF-8 on Windows) for writing and returns the
  // file, which the caller closes. Returns kNoFile, with refusal() and
  // refusal_error() set, when the output cannot be created, is a directory,
  // is the very file open as `input` under whatever name or link, is an
  // existing regular file whose first bytes cannot be read or which
  // `may_replace` keeps, or could not be replaced at the end. Nothing is
  // created before these checks. The system follows the symbolic links in
  // `name` by its own rules (fs.protected_symlinks, and protected_regular
  // and protected_fifos for an existing file or FIFO in a sticky folder,
  // which is opened as with O_CREAT); what it refuses is refused with its
  // reason. The file a link leads to is the one replaced, and a dangling
  // link creates its target. For an existing regular output the
  // temporary file gets its owner, group, ACL, extended attributes and
  // permission bits, as far as the running user may give them; where the
  // group cannot be kept, the group and others lose their permission bits.
  // (Windows: the replacement keeps the old file's attributes and security.)
  NativeFile Open(const char* name, NativeFile input, ReplaceRule may_replace);
  OutputRefusal refusal() const { return refusal_; }
  int refusal_error() const { return refusal_error_; }
  // The first bytes of the existing output, as `may_replace` was told them;
  // empty before. Valid while this object is.
  std::string_view beginning() const {
    return {beginning_.data(), beginning_size_};
  }

  // Gives the temporary file the output's name, where nothing has it or the
  // existing file that Open checked still has it, never over another file.
  // Call once the file is closed without error. Returns false, with *error set
  // to the error number and the temporary file removed, when the rename fails;
  // where it cannot be removed, or holds the only copy of the conversion as the
  // old output is already gone, left_temporary() names it. An output written in
  // place needs nothing and gives true. A signal that arrives during a rename
  // that succeeds is let go: the run has done its work.
  [[nodiscard]] virtual bool Commit(int* error) = 0;
  // After a Commit or Discard that failed: the full name of the temporary file
  // left behind (UTF-8 on Windows), or "" when none was; valid while the object
  // lives. conversion_kept() tells that it was kept on purpose, the old
  // output gone, rather than impossible to remove.
  virtual std::string_view left_temporary() const { return {}; }
  virtual bool conversion_kept() const { return false; }
  // Removes the temporary file of a run that failed before Commit. Returns
  // false where it is left (a file system gone meanwhile), with
  // left_temporary() naming it; one gone with its folder is not named.
  virtual bool Discard() { return true; }
  // After a Commit that failed: true when another file had taken the
  // output's name during the run (a new file, or one put there in place of
  // the file checked). That file is left as it is.
  virtual bool found_stranger() const { return false; }

 protected:
  OutputFile() = default;
  // The system's steps of Open, `input` identified.
  virtual NativeFile OpenFile(const char* name, const FileIdentity& input) = 0;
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
std::unique_ptr<OutputFile> NewOutputFile();

}  // namespace rcpcnv

#endif  // RCPCNV_PLATFORM_OUTPUT_FILE_H_
