// Giving the finished temporary file the output's name on Windows, and what
// follows when a step fails, apart from the calls themselves: a test gives
// stand-ins for them to bring about what no test machine can (ReplaceFileW
// removing the old output without moving the new one in, a file deleted by
// a program that still holds it).

#ifndef RCPCNV_PLATFORM_REPLACEMENT_WINDOWS_H_
#define RCPCNV_PLATFORM_REPLACEMENT_WINDOWS_H_

#include <windows.h>

#include "platform/file_identity.h"

namespace rcpcnv {

// What the output's name leads to just before the replacement.
enum class NameHolds {
  kChecked,  // the existing output that was checked at the start
  kNothing,  // no file
  kOther,    // another file, which is not to be replaced
};

// The calls of a replacement, each returning 0 when it succeeds and the
// system's error code otherwise.
class ReplacementCalls {
 public:
  virtual ~ReplacementCalls() = default;
  // Looks at what the output's name leads to.
  virtual NameHolds Look() = 0;
  // The temporary file over the existing output (ReplaceFileW).
  virtual DWORD Replace() = 0;
  // The temporary file to the output's name (MoveFileExW).
  virtual DWORD Move() = 0;
  // The temporary file removed (DeleteFileW).
  virtual DWORD Remove() = 0;
  // The pause before a busy file is tried again.
  virtual void Wait() = 0;
};

// How often each step tries a busy file again, and the pause before each
// try: some seconds in all, which covers a virus scanner or a sync tool
// that opens a new file as soon as it is closed.
inline constexpr int kBusyRetries = 30;
inline constexpr DWORD kBusyPauseMilliseconds = 100;

// Whether `code` says that another program holds the file for now: a
// sharing or lock violation, a file that another program deleted but still
// has open (ERROR_DELETE_PENDING), or an old output that ReplaceFileW could
// not remove, both files keeping their names.
bool IsBusy(DWORD code);

// How a replacement ended.
struct Placement {
  DWORD error = 0;  // why the output is not in place; 0 when it is
  // ReplaceFileW removed the old output and the temporary file could not
  // take its name: the temporary file, kept, holds the only copy.
  bool old_output_gone = false;
  // The temporary file is still there: kept, or impossible to remove.
  bool temporary_left = false;
  // Another file had taken the output's name; it is left as it is.
  bool stranger = false;
};

// Gives the temporary file the output's name: over the existing output
// when `replaces` and the name still leads to it, by a move that replaces
// nothing where there is none (or no longer one). A busy file is tried
// again. On failure the temporary file is removed, unless the old output is
// gone.
Placement PutInPlace(bool replaces, ReplacementCalls& calls);

// Removes the temporary file, waiting out a program that holds it. Returns
// 0 when it is gone (or was already), the error otherwise.
DWORD RemoveTemporaryFile(ReplacementCalls& calls);

// The calls on the output `output` and the temporary file `temporary`, both
// in the \\?\ form, with `checked` the identity of the existing output
// checked at the start; all must outlive the object.
class SystemReplacementCalls final : public ReplacementCalls {
 public:
  SystemReplacementCalls(const wchar_t* output, const wchar_t* temporary,
                         const FileIdentity& checked)
      : output_(output), temporary_(temporary), checked_(checked) {}
  NameHolds Look() override;
  DWORD Replace() override;
  DWORD Move() override;
  DWORD Remove() override;
  void Wait() override;

 private:
  const wchar_t* output_;
  const wchar_t* temporary_;
  const FileIdentity& checked_;
};

}  // namespace rcpcnv

#endif  // RCPCNV_PLATFORM_REPLACEMENT_WINDOWS_H_
