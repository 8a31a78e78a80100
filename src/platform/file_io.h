// Byte sources and sinks over the system's open files. Reads and writes are
// retried when a signal interrupts them, and wait for a file in non-blocking
// mode that is not ready; every other failure is kept as an error number
// (errno's), for a message that names the file and the reason. Bytes pass
// unchanged, but for a Windows console, which a ConsoleSink gives the UTF-8
// text as UTF-16 so that it shows the characters as typed.

#ifndef RCPCNV_PLATFORM_FILE_IO_H_
#define RCPCNV_PLATFORM_FILE_IO_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/byte_stream.h"
#include "platform/native_file.h"

namespace rcpcnv {

// An open file with the name the user knows it by. An owned file is closed by
// Close(), or by the destructor on a path that has already failed.
class FileHandle {
 public:
  FileHandle(NativeFile fd, std::string_view name, bool owned)
      : fd_(fd), name_(name), owned_(owned) {}
  ~FileHandle();
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  // Closes an owned file. Returns false, with error() set, when the system
  // reports a failure; a file not owned is left open.
  [[nodiscard]] bool Close();

  NativeFile fd() const { return fd_; }
  std::string_view name() const { return name_; }
  // The system's error number of the last failure, 0 if none.
  int error() const { return error_; }

 protected:
  // Closes `file`: 0, or the system's error number (errno's) of a failure.
  static int CloseFile(NativeFile file);

  NativeFile fd_;
  std::string_view name_;
  bool owned_;
  int error_ = 0;
};

// Reads the file from the system in chunks of kChunkSize bytes and hands
// them out in whatever pieces Read asks for, so that a reader taking small
// blocks costs one system call per chunk, not one per block.
class FileSource : public FileHandle, public ByteSource {
 public:
  static constexpr std::size_t kChunkSize = 128 * 1024;

  using FileHandle::FileHandle;
  bool Read(std::span<char> buffer, std::size_t* count) override;

  // Takes `size` as the file's size at the start: an end of the file
  // before that many bytes is a failed read, and ended_short() tells it.
  void ExpectSize(std::uint64_t size) { expected_size_ = size; }
  bool ended_short() const { return ended_short_; }

 private:
  // Refills the chunk once it is used up. Returns false on a failed read.
  bool FillChunk();
  // Reads the next chunk from the system into chunk_, up to kChunkSize
  // bytes (none at the end of the file). Returns false on a failed read.
  bool ReadChunk();

  std::array<char, kChunkSize> chunk_;
  std::size_t chunk_pos_ = 0;
  std::size_t chunk_fill_ = 0;
  std::uint64_t bytes_read_ = 0;
  std::uint64_t expected_size_ = 0;
  bool ended_short_ = false;
};

// Writes the bytes as they are.
class FileSink : public FileHandle, public ByteSink {
 public:
  using FileHandle::FileHandle;
  bool Write(std::string_view bytes) override;
};

// A sink that may be a console, which on Windows is given the UTF-8 text as
// UTF-16; anything else gets the bytes as a FileSink gives them.
class ConsoleSink final : public FileSink {
 public:
  using FileSink::FileSink;
  bool Write(std::string_view bytes) override;

 private:
  // The first bytes of a character that one write cut off, which wait for
  // the next (Windows).
  [[maybe_unused]] std::array<char, 4> carry_{};
  [[maybe_unused]] std::size_t carry_size_ = 0;
};

}  // namespace rcpcnv

#endif  // RCPCNV_PLATFORM_FILE_IO_H_
