// Pipes and FIFOs in place of files: an input that arrives in pieces, an
// output or progress stream whose reader goes away, and writes that the
// program makes while it is stopped and continued. Nothing may be lost or
// changed, and a reader that goes away is a failed write like any other.

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "run_program.h"

namespace rcpcnv::testing {
namespace {

// How long a test waits for the program to open or write its end of a FIFO.
constexpr int kPatienceMs = 10000;

class PipeTest : public ProgramTest {
 protected:
  void MakeFifo(const std::string& name) {
    ASSERT_EQ(::mkfifo(Path(name).c_str(), 0644), 0) << std::strerror(errno);
  }

  // Opens the writing end of FIFO `name` once the program has opened its
  // reading end; -1 if it does not within kPatienceMs.
  int OpenFifoForWriting(const std::string& name) {
    for (int waited = 0; waited < kPatienceMs; ++waited) {
      int fd = ::open(Path(name).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {
        ::fcntl(fd, F_SETFL, 0);
        return fd;
      }
      ::usleep(1000);
    }
    return -1;
  }

  // Waits until `fd` has bytes to read or its writer has gone; false when
  // neither happens within kPatienceMs.
  static bool AwaitReadable(int fd) {
    pollfd entry = {fd, POLLIN, 0};
    return ::poll(&entry, 1, kPatienceMs) == 1;
  }

  // The output file that a plain run makes of `input`.
  std::string ConvertedFromFile(const std::string& input) {
    WriteFile("plain.txt", input);
    RunResult result = Run({"plain.txt", "plain.dkf"});
    EXPECT_EQ(result.status, 0);
    return ReadFile("plain.dkf");
  }
};

TEST_F(PipeTest, InputFromFifoInPiecesConvertsAsFromAFile) {
  const std::string input = ManyRecipes(300);
  MakeFifo("in.fifo");
  pid_t pid = Start({"in.fifo", "out.dkf"});
  int fd = OpenFifoForWriting("in.fifo");
  ASSERT_GE(fd, 0);
  // Pieces of odd sizes, each a read of its own for the program.
  for (std::size_t at = 0; at < input.size(); at += 777) {
    std::string piece = input.substr(at, 777);
    ASSERT_EQ(::write(fd, piece.data(), piece.size()),
              static_cast<ssize_t>(piece.size()));
    if (at < 20 * 777) ::usleep(500);
  }
  ::close(fd);
  RunResult result = Finish(pid);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, ConvertingConsole("in.fifo", "out.dkf"));
  EXPECT_EQ(ReadFile("out.dkf"), ConvertedFromFile(input));
}

TEST_F(PipeTest, ProgressStreamWithoutReaderIsAFailedWrite) {
  const std::string input = ManyRecipes(3);
  WriteFile("in.txt", input);
  RunResult result =
      Run({"in.txt", "out.dkf"}, {.stdout_to = Stdout::kBrokenPipe});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err,
            ConvertingConsole("in.txt", "out.dkf") +
                "rcpcnv: cannot write standard output: Broken pipe\r\n");
  EXPECT_EQ(ReadFile("in.txt"), input);
}

TEST_F(PipeTest, OutputFifoWhoseReaderLeavesIsAFailedWrite) {
  const std::string input = ManyRecipes(20000);
  WriteFile("in.txt", input);
  MakeFifo("out.fifo");
  // Close-on-exec: a copy of this end in the program would keep the FIFO
  // read.
  int fd = ::open(Path("out.fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  pid_t pid = Start({"in.txt", "out.fifo"});
  // The reader takes the first bytes, then goes away mid-run.
  ASSERT_TRUE(AwaitReadable(fd));
  char some[512];
  EXPECT_GT(::read(fd, some, sizeof some), 0);
  ::close(fd);
  RunResult result = Finish(pid);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, ConvertingConsole("in.txt", "out.fifo") +
                            "rcpcnv: cannot write out.fifo: Broken pipe\r\n");
  EXPECT_EQ(ReadFile("in.txt"), input);
}

TEST_F(PipeTest, WritesStoppedAndContinuedLoseNothing) {
  const std::string input = ManyRecipes(5000);
  const std::string expected = ConvertedFromFile(input);
  WriteFile("in.txt", input);
  MakeFifo("out.fifo");
  int fd = ::open(Path("out.fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  pid_t pid = Start({"in.txt", "out.fifo"});
  // A slow reader: the program blocks in its writes, and is stopped and
  // continued while it waits there.
  std::string received;
  char chunk[4096];
  for (int round = 0; AwaitReadable(fd); ++round) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n == 0) break;
    if (n < 0) {
      ASSERT_EQ(errno, EAGAIN);
      continue;
    }
    received.append(chunk, static_cast<std::size_t>(n));
    if (round % 8 == 0) {
      ::kill(pid, SIGSTOP);
      ::usleep(200);
      ::kill(pid, SIGCONT);
    }
  }
  ::close(fd);
  RunResult result = Finish(pid);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, ConvertingConsole("in.txt", "out.fifo"));
  EXPECT_EQ(received.size(), expected.size());
  EXPECT_TRUE(received == expected);
}

}  // namespace
}  // namespace rcpcnv::testing
