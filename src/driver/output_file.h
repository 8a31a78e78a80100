// The output file of a run. A regular output is never written in place: the
// conversion goes to a new temporary file in the output's folder, named after
// it (".NAME.rcpcnv-XXXXXX" beside NAME), which takes the output's name only
// once it is complete, flushed and closed. Until then whatever had the name
// keeps it untouched, and a failed or interrupted run removes the temporary
// file again. Outputs that cannot be renamed over (a FIFO, a character
// device such as /dev/null, a terminal) are written in place.

#ifndef RCPCNV_DRIVER_OUTPUT_FILE_H_
#define RCPCNV_DRIVER_OUTPUT_FILE_H_

#include <limits.h>

#include <array>
#include <cstddef>
#include <string_view>

namespace rcpcnv {

// A file name of fixed capacity: room for any path the system accepts, and
// for the temporary file's name made from it.
class PathText {
 public:
  static constexpr std::size_t kCapacity = PATH_MAX + 32;

  // Both return false, and leave the text as it was, when the result would
  // not fit.
  [[nodiscard]] bool Assign(std::string_view text);
  [[nodiscard]] bool Append(std::string_view text);
  // Keeps the first `size` characters. REQUIRES: size <= view().size().
  void Truncate(std::size_t size);

  std::string_view view() const { return {data_.data(), size_}; }
  const char* c_str() const { return data_.data(); }
  char* data() { return data_.data(); }

 private:
  std::array<char, kCapacity> data_{};
  std::size_t size_ = 0;
};

// Makes SIGINT, SIGTERM and SIGHUP remove the temporary file of the open
// output, if there is one, before they end the run as they always do. A
// signal that was ignored when the program started stays ignored. Call once,
// before any output is opened.
void RemoveTemporaryOnSignals();

class OutputFile {
 public:
  OutputFile() = default;
  // Removes the temporary file, if Commit has not given it the output's name.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens the output `name` for writing and returns the descriptor, which
  // the caller closes. Returns -1 when the output cannot be created, is a
  // directory, or is the very file open as `input_fd` under whatever name or
  // link (writing it would destroy the input before it is read). Nothing is
  // created before these checks. A symbolic link as `name` is followed: the
  // file it leads to is the one replaced. Where no temporary file can be
  // made beside an existing regular output that may be written (a folder
  // the user may not write to), the output is emptied and written in place.
  int Open(const char* name, int input_fd);

  // Gives the temporary file the output's name. Call once the descriptor is
  // closed without error. Returns false, with *error set to the system's
  // error number and the temporary file removed, when the rename fails. An
  // output written in place needs nothing and gives true.
  [[nodiscard]] bool Commit(int* error);

 private:
  // Creates the temporary file beside target_ with permission bits `mode`.
  // Returns its descriptor, or -1 when it cannot be created.
  int CreateTemporary(unsigned mode);

  PathText target_;     // the file that the temporary file replaces
  PathText temporary_;  // the temporary file, while has_temporary_
  bool has_temporary_ = false;
};

}  // namespace rcpcnv

#endif  // RCPCNV_DRIVER_OUTPUT_FILE_H_
