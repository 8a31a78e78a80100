// least_io: the least input and output a conversion must do, with no work.
//
//   least_io INPUT OUTPUT OUTPUT_BYTES PROGRESS_BYTES
//
// Reads INPUT in the converter's own read size (the file source's chunk:
// the reader's blocks are cut from it in memory) and, as the input goes by,
// writes OUTPUT_BYTES to OUTPUT and PROGRESS_BYTES to standard output in
// the converter's own write size, in proportion to the input read so far.
// The bytes written are the input's, copied once into each output buffer:
// the one copy through user space that no converter can avoid. This is the
// floor bench/run measures the conversion against.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "common/buffered_writer.h"
#include "platform/file_io.h"

namespace {

using rcpcnv::BufferedWriter;

bool ParseNumber(const char* text, std::uint64_t* value) {
  const char* end = text + std::strlen(text);
  auto [stop, error] = std::from_chars(text, end, *value);
  return error == std::errc() && stop == end && stop != text;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// One output: a buffer of the converter's size, filled from the input and
// written whenever it is full, until `total` bytes have gone out.
class Output {
 public:
  Output(int fd, std::uint64_t total, std::size_t capacity)
      : fd_(fd), total_(total), capacity_(capacity) {}

  // Takes the bytes of `block`, over again where needed, until `due` bytes
  // of the total have been taken. REQUIRES: block is not empty.
  bool Take(std::string_view block, std::uint64_t due) {
    std::size_t from = 0;
    while (taken_ < due) {
      if (from == block.size()) from = 0;
      const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(
          {due - taken_, block.size() - from, capacity_ - used_}));
      std::memcpy(buffer_.data() + used_, block.data() + from, n);
      from += n;
      used_ += n;
      taken_ += n;
      if (used_ == capacity_ && !Flush()) return false;
    }
    return true;
  }

  // Writes the rest of the total, then what is buffered.
  bool Finish(std::string_view filler) {
    return Take(filler, total_) && Flush();
  }

 private:
  bool Flush() {
    bool ok = WriteAll(fd_, buffer_.data(), used_);
    used_ = 0;
    return ok;
  }

  int fd_;
  std::uint64_t total_;
  std::uint64_t taken_ = 0;
  std::size_t capacity_;
  std::array<char, BufferedWriter::kLargestBufferSize> buffer_{};
  std::size_t used_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t output_bytes = 0;
  std::uint64_t progress_bytes = 0;
  if (argc != 5 || !ParseNumber(argv[3], &output_bytes) ||
      !ParseNumber(argv[4], &progress_bytes)) {
    std::fputs("usage: least_io INPUT OUTPUT OUTPUT_BYTES PROGRESS_BYTES\n",
               stderr);
    return 2;
  }
  int in = ::open(argv[1], O_RDONLY);
  int out = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (in < 0 || out < 0) {
    std::perror(in < 0 ? argv[1] : argv[2]);
    return 1;
  }
  off_t input_bytes = ::lseek(in, 0, SEEK_END);
  if (input_bytes <= 0 || ::lseek(in, 0, SEEK_SET) != 0) {
    std::fputs("least_io: the input must be a non-empty file\n", stderr);
    return 1;
  }
  const auto input_total = static_cast<std::uint64_t>(input_bytes);
  // The sizes the converter's writers have (see RunWithTables).
  static Output output(out, output_bytes, BufferedWriter::kLargestBufferSize);
  static Output progress(STDOUT_FILENO, progress_bytes,
                         BufferedWriter::kBufferSize);
  static std::array<char, rcpcnv::FileSource::kChunkSize> block{};
  std::uint64_t read_so_far = 0;
  for (;;) {
    ssize_t n = ::read(in, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      std::perror(argv[1]);
      return 1;
    }
    if (n == 0) break;
    read_so_far += static_cast<std::uint64_t>(n);
    std::string_view bytes(block.data(), static_cast<std::size_t>(n));
    // The quotients stay exact: both factors are below 2^40.
    if (!output.Take(bytes, read_so_far * output_bytes / input_total) ||
        !progress.Take(bytes, read_so_far * progress_bytes / input_total)) {
      std::perror("least_io: write");
      return 1;
    }
  }
  std::string_view filler(block.data(), block.size());
  if (!output.Finish(filler) || !progress.Finish(filler) || ::close(out) != 0) {
    std::perror("least_io: write");
    return 1;
  }
  return 0;
}
