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
// the write.

#ifndef RCPCNV_PLATFORM_OUTPUT_FILE_H_
#define RCPCNV_PLATFORM_OUTPUT_FILE_H_

#include <limits.h>

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/file_identity_posix.h"

namespace rcpcnv {

// A file name of fixed capacity: room for any path the system accepts.
class PathText {
 public:
  static constexpr std::size_t kCapacity = PATH_MAX + 32;

  // Both return false, and leave the text as it was, when the result would
  // not fit.
  [[nodiscard]] bool Assign(std::string_view text);
  [[nodiscard]] bool Append(std::string_view text);

  std::string_view view() const { return {data_.data(), size_}; }
  const char* c_str() const { return data_.data(); }

 private:
  std::array<char, kCapacity> data_{};
  std::size_t size_ = 0;
};

// Makes every signal whose default action ends the process (SIGINT, SIGTERM,
// SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU, SIGSEGV...) remove the temporary file
// of the open output, if there is one, before it ends the run as it always
// does, a core dump included. A signal that was ignored when the program
// started stays ignored, and so do SIGPIPE and SIGXFSZ, which the run
// ignores to see failed writes. Call once, before any output is opened.
void RemoveTemporaryOnSignals();

// Ignores SIGPIPE and SIGXFSZ: a reader that goes away (a pipe or FIFO
// closed early) or a file-size limit (ulimit -f) would otherwise kill the
// run without a word; ignored, the write fails with EPIPE or EFBIG and is
// reported like any other failed write.
void IgnoreSignalsOfFailedWrites();

// Why an output was refused, with the system's error number where a call
// failed.
enum class OutputRefusal {
  kNone,
  kCannotCreate,     // a new output: no such folder, a name too long...
  kCannotWrite,      // an existing output that may not be written
  kDirectory,        // a folder, or a name ending in '/'
  kInput,            // the input itself under some name
  kChanged,          // changed while it was looked at, or a /proc link to a
                     // file that no name leads to
  kNoTemporary,      // no temporary file can be made beside it
  kLinkNotFollowed,  // another user's link in a sticky world-writable folder
  kNotReplaceable,   // a mount point, or another user's file in a sticky
                     // folder: the rename would fail
  kAttributesLost,   // its owner or attributes could not be given to the
                     // temporary file
};

class OutputFile {
 public:
  OutputFile() = default;
  // Removes the temporary file, if Commit has not given it the output's name.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens the output `name` for writing and returns the descriptor, which
  // the caller closes. Returns -1, with refusal() and refusal_error() set,
  // when the
  // output cannot be created, is a directory, is the very file open as
  // `input_fd` under whatever name, link or overlay view, or could not be
  // replaced at the end. Nothing is created before these checks. A symbolic
  // link as `name` is followed where the system's rule for sticky folders
  // would follow it (its owner is the running user or owns the folder, or
  // the folder is not both sticky and world-writable): the file it leads to
  // is the one replaced, and a dangling link creates its target. For an
  // existing regular output the temporary file gets its owner, group, ACL,
  // extended attributes and permission bits, as far as the running user
  // may give them; where the group cannot be kept, the group and others
  // lose their permission bits.
  int Open(const char* name, int input_fd);
  OutputRefusal refusal() const { return refusal_; }
  int refusal_error() const { return refusal_error_; }

  // Gives the temporary file the output's name. Call once the descriptor is
  // closed without error. Returns false, with *error set to the system's
  // error number and the temporary file removed, when the rename fails. An
  // output written in place needs nothing and gives true. A signal that
  // arrives during a rename that succeeds is let go: the run has done its
  // work.
  [[nodiscard]] bool Commit(int* error);

  // The folder and the name of the temporary file in it, for the signal
  // handler.
  struct Temporary {
    int folder_fd = -1;
    std::array<char, NAME_MAX + 1> name{};
  };

 private:
  // Opens the folder part of `path` (from folder_fd_ when there is one) as
  // folder_fd_ and sets name_ to the rest. False when it cannot.
  bool EnterFolder(std::string_view path);
  // The steps of Open for a new output, for an existing one that is written
  // in place (the last link followed by the system when `follow`), and for
  // an existing regular one open as `fd`, which `found` describes.
  int CreateNew();
  int OpenInPlace(bool follow, const FileIdentity& input);
  int ReplaceRegular(int fd, const struct stat& found,
                     const FileIdentity& input);
  // What is wrong with the output open as `fd` (kNone: nothing), which
  // `found` described before it was opened (null: a file that is not
  // regular); *opened is set to what it is now.
  static OutputRefusal CheckOpened(int fd, const struct stat* found,
                                   const FileIdentity& input,
                                   FileIdentity* opened);
  // Notes why the output is refused and returns -1.
  int Refuse(OutputRefusal refusal, int error);
  // Refuses for `error`, for the lack of a temporary file where the run is
  // out of descriptors.
  int RefuseForLackOf(int error,
                      OutputRefusal otherwise = OutputRefusal::kCannotCreate);
  // Creates the temporary file beside name_ in folder_fd_, with permission
  // bits 0600. Returns its descriptor, or -1 with errno set.
  int CreateTemporary();
  // Removes the temporary file again; errno is kept.
  void RemoveTemporary();

  int folder_fd_ = -1;   // the output's folder, held from Open on
  PathText name_;        // the output's name in folder_fd_
  Temporary temporary_;  // while has_temporary_
  bool has_temporary_ = false;
  OutputRefusal refusal_ = OutputRefusal::kNone;
  int refusal_error_ = 0;
};

}  // namespace rcpcnv

#endif  // RCPCNV_PLATFORM_OUTPUT_FILE_H_
