// Pipes and FIFOs in place of files: an input that arrives in pieces, an
// output or progress stream whose reader goes away, a progress stream in
// non-blocking mode, writes that the program makes while it is stopped and
// continued, and signals that end it while it waits for its input. Nothing
// may be lost or changed, and a reader that goes away is a failed write like
// any other.

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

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

  // The output file that a plain run makes of `input`; its progress lines
  // in *progress when asked for.
  std::string ConvertedFromFile(const std::string& input,
                                std::string* progress = nullptr) {
    WriteFile("plain.txt", input);
    RunResult result = Run({"plain.txt", "plain.dkf"});
    EXPECT_EQ(result.status, 0);
    if (progress != nullptr) *progress = result.out;
    return ReadFile("plain.dkf");
  }
};

TEST_F(PipeTest, InputFromFifoInPiecesConvertsAsFromAFile) {
  if (TestsWindowsProgram()) {
    GTEST_SKIP() << "a FIFO as the input: Wine opens it more than once, so "
                    "that a writer may meet none of its readers";
  }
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

// An output that is written in place gets nothing from an input that is
// not an MKC text export: its first byte is checked before anything is
// written.
TEST_F(PipeTest, OutputFifoGetsNothingFromAnInputThatIsNotMkc) {
  WriteFile("in.txt", "Title,Category\r\n\"Soup\"\r\n");
  MakeFifo("out.fifo");
  int fd = ::open(Path("out.fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  RunResult result = Run({"in.txt", "out.fifo"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, ConvertingConsole("in.txt", "out.fifo"));
  char some[512];
  EXPECT_EQ(::read(fd, some, sizeof some), 0);  // written by nobody, closed
  ::close(fd);
}

TEST_F(PipeTest, OutputFifoWhoseReaderLeavesIsAFailedWrite) {
  if (TestsWindowsProgram()) {
    GTEST_SKIP() << "a FIFO as the output: Wine opens one as a file and "
                    "waits for a writer of its own";
  }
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

TEST_F(PipeTest, NonBlockingProgressStreamWaitsForItsReader) {
  const std::string input = ManyRecipes(3000);
  std::string expected_progress;
  const std::string expected = ConvertedFromFile(input, &expected_progress);
  WriteFile("in.txt", input);
  pid_t pid =
      Start({"in.txt", "out.dkf"}, {.stdout_to = Stdout::kNonBlockingPipe});
  // A slow reader of some 230 KB: the pipe is full most of the time, and
  // the program's writes find it so.
  std::string received;
  char chunk[4096];
  while (AwaitReadable(stdout_pipe)) {
    ssize_t n = ::read(stdout_pipe, chunk, sizeof chunk);
    if (n <= 0) break;
    received.append(chunk, static_cast<std::size_t>(n));
    ::usleep(1000);
  }
  ::close(stdout_pipe);
  RunResult result = Finish(pid);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, ConvertingConsole("in.txt", "out.dkf"));
  EXPECT_EQ(received.size(), expected_progress.size());
  EXPECT_TRUE(received == expected_progress);
  EXPECT_TRUE(ReadFile("out.dkf") == expected);
}

// Every signal that ends a program (and may be caught), while the run waits
// for its input: the temporary file, named after the output and with its
// permissions, is removed, whatever had the output's name keeps it, and the
// run ends as the signal ends any program.
TEST_F(PipeTest, SignalsRemoveTheTemporaryFileAndKeepTheOutput) {
  if (TestsWindowsProgram()) {
    GTEST_SKIP() << "POSIX signals: Wine ends a Windows program on them "
                    "without its console handler (Ctrl-C is no signal there)";
  }
  const std::string old_output = kOldImportFile;
  MakeFifo("in.fifo");
  std::vector<int> ending = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP,
                             SIGABRT, SIGBUS,  SIGFPE,  SIGUSR1, SIGSEGV,
                             SIGUSR2, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM,
                             SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
#ifdef SIGSTKFLT
  // (MIPS has no such signal.)
  ending.push_back(SIGSTKFLT);
#endif
  // The real-time signals last, where the emulator's case drops them.
  ending.insert(ending.end(), {SIGRTMIN, SIGRTMAX});
  if (UnderEmulator()) {
    // The emulator maps the real-time signals onto its own host signals.
    std::cout << "[ SKIPPED  ] the real-time signals: the emulator does not "
                 "pass them on as they are sent\n";
    ending.resize(ending.size() - 2);
  }
  for (int signal_number : ending) {
    for (bool existing : {true, false}) {
      SCOPED_TRACE(std::string(strsignal(signal_number)) +
                   (existing ? ", over an existing output" : ", no output"));
      std::filesystem::remove(Path("out.dkf"));
      if (existing) {
        WriteFile("out.dkf", old_output);
        ::chmod(Path("out.dkf").c_str(), 0640);
      }
      pid_t pid = Start({"in.fifo", "out.dkf"});
      int fd = OpenFifoForWriting("in.fifo");
      ASSERT_GE(fd, 0);
      std::string first = ManyRecipes(3);
      ASSERT_EQ(::write(fd, first.data(), first.size()),
                static_cast<ssize_t>(first.size()));
      std::vector<std::string> made;
      for (int waited = 0; made.empty() && waited < kPatienceMs; ++waited) {
        ::usleep(1000);
        made = TemporaryFiles();
      }
      ASSERT_EQ(made.size(), 1u);
      EXPECT_EQ(made[0].substr(0, made[0].size() - 6), ".out.dkf.rcpcnv-");
      // The file is made private first and given the output's permissions
      // just after, so wait for them.
      mode_t mask = ::umask(0);
      ::umask(mask);
      const mode_t wanted = existing ? 0640u : 0666u & ~mask;
      struct stat info;
      ASSERT_EQ(::stat(Path(made[0]).c_str(), &info), 0);
      for (int waited = 0;
           (info.st_mode & 0777) != wanted && waited < kPatienceMs; ++waited) {
        ::usleep(1000);
        ASSERT_EQ(::stat(Path(made[0]).c_str(), &info), 0);
      }
      EXPECT_EQ(info.st_mode & 0777, wanted);

      ::kill(pid, signal_number);
      RunResult result = Finish(pid);
      ::close(fd);
      EXPECT_EQ(result.signal, signal_number);
      EXPECT_EQ(result.status, -1);
      EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
      EXPECT_EQ(Exists("out.dkf"), existing);
      if (existing) {
        EXPECT_EQ(ReadFile("out.dkf"), old_output);
      }
    }
  }
}

// Ctrl-C while the run waits for its input removes the temporary file and
// leaves whatever had the output's name as it was, and the run ends as
// Ctrl-C ends a Windows program. Wine passes a SIGINT on to the program as
// Ctrl-C; Ctrl-Break and the closing of the console window, which the same
// handler meets, it cannot send.
TEST_F(PipeTest, CtrlCRemovesTheTemporaryFileAndKeepsTheOutput) {
  if (!TestsWindowsProgram()) {
    GTEST_SKIP() << "console events: the program under test is no Windows "
                    "one (its signals are tested above)";
  }
  std::cout << "[ SKIPPED  ] Ctrl-Break and the console window closing: "
               "Wine sends neither\n";
  const std::string old_output = kOldImportFile;
  for (bool existing : {true, false}) {
    SCOPED_TRACE(existing ? "over an existing output" : "no output");
    // A FIFO of its own for each run, held open at both ends here: the run
    // opens it at once and waits in its first read, and Wine's server, which
    // may still hold the end of the run before, meets no other run's.
    const std::string fifo = existing ? "old.fifo" : "new.fifo";
    MakeFifo(fifo);
    int fd = ::open(Path(fifo).c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::filesystem::remove(Path("out.dkf"));
    if (existing) WriteFile("out.dkf", old_output);
    pid_t pid = Start({fifo, "out.dkf"});
    std::vector<std::string> made;
    for (int waited = 0; made.empty() && waited < kPatienceMs; ++waited) {
      ::usleep(1000);
      made = TemporaryFiles();
    }
    ASSERT_EQ(made.size(), 1u);
    ::kill(pid, SIGINT);
    RunResult result = Finish(pid);
    ::close(fd);
    // STATUS_CONTROL_C_EXIT, whose low byte Wine gives as the status.
    EXPECT_EQ(result.status, 0x3a);
    // The removed file goes with the run's last handle to it, which Wine's
    // server closes a moment after the run has ended.
    for (int waited = 0; !TemporaryFiles().empty() && waited < kPatienceMs;
         ++waited) {
      ::usleep(1000);
    }
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
    EXPECT_EQ(Exists("out.dkf"), existing);
    if (existing) {
      EXPECT_EQ(ReadFile("out.dkf"), old_output);
    }
  }
}

// A signal that the run was started with ignored (nohup, a shell's
// background job) stays ignored: the run goes on and converts everything.
TEST_F(PipeTest, SignalsIgnoredAtTheStartStayIgnored) {
  if (TestsWindowsProgram()) {
    GTEST_SKIP() << "POSIX signals ignored at the start: Wine's to handle, "
                    "not the Windows program's";
  }
  MakeFifo("in.fifo");
  const std::string input = ManyRecipes(6);
  const std::string expected = ConvertedFromFile(input);
  pid_t pid =
      Start({"in.fifo", "out.dkf"}, {.ignored_signals = {SIGHUP, SIGUSR1}});
  int fd = OpenFifoForWriting("in.fifo");
  ASSERT_GE(fd, 0);
  const std::string first = input.substr(0, input.size() / 2);
  ASSERT_EQ(::write(fd, first.data(), first.size()),
            static_cast<ssize_t>(first.size()));
  for (int waited = 0; TemporaryFiles().empty() && waited < kPatienceMs;
       ++waited) {
    ::usleep(1000);
  }
  for (int signal_number : {SIGHUP, SIGUSR1}) {
    ::kill(pid, signal_number);
  }
  const std::string rest = input.substr(first.size());
  ASSERT_EQ(::write(fd, rest.data(), rest.size()),
            static_cast<ssize_t>(rest.size()));
  ::close(fd);
  RunResult result = Finish(pid);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(ReadFile("out.dkf") == expected);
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
