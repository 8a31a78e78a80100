// Writes that a signal really interrupts. rcpcnv's own handlers, which
// remove the output's temporary file before the signal ends the run, are
// installed with SA_RESTART, and every other signal it takes ends it, so the
// system restarts its writes by itself and the whole program cannot be made
// to see one (PipeTest stops and continues it instead). A process with a
// handler installed without SA_RESTART does get short writes and EINTR, and
// the file layer's writer must still deliver every byte, in order: this test
// installs such a handler around a real pipe.

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>

#include "platform/file_io.h"

namespace rcpcnv {
namespace {

std::atomic<int> signals_taken{0};

void TakeSignal(int) { signals_taken.fetch_add(1); }

TEST(InterruptedWriteTest, FileSinkDeliversEveryByteThroughInterruptions) {
  // No SA_RESTART: a signal cuts a waiting write short, or fails it with
  // EINTR when nothing was written yet.
  struct sigaction action = {};
  action.sa_handler = TakeSignal;
  sigemptyset(&action.sa_mask);
  struct sigaction previous = {};
  ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);

  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  // A slow reader: the writer mostly waits in write() for room in the pipe,
  // and the reader signals it there every few reads, with nothing read in
  // between the two signals.
  std::string received;
  pthread_t writer = ::pthread_self();
  std::thread reader([&received, writer, read_end = ends[0]] {
    char chunk[1024];
    for (int reads = 1;; ++reads) {
      ssize_t n = ::read(read_end, chunk, sizeof chunk);
      if (n <= 0) break;
      received.append(chunk, static_cast<std::size_t>(n));
      ::usleep(20);
      if (reads % 16 == 0) {
        // The first signal cuts the waiting write short; the second finds
        // the next write waiting with nothing written, and fails it.
        ::pthread_kill(writer, SIGUSR1);
        ::usleep(200);
        ::pthread_kill(writer, SIGUSR1);
      }
    }
    ::close(read_end);
  });

  std::string bytes(2 << 20, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<char>(i * 7 % 251);
  }
  FileSink sink(ends[1], "pipe", true);
  bool written = sink.Write(bytes);
  EXPECT_TRUE(sink.Close());
  reader.join();
  // Every signal sent has reached this thread by the time join returns.
  ::sigaction(SIGUSR1, &previous, nullptr);

  EXPECT_TRUE(written);
  EXPECT_EQ(sink.error(), 0);
  EXPECT_GT(signals_taken.load(), 0);
  EXPECT_EQ(received.size(), bytes.size());
  EXPECT_TRUE(received == bytes);
}

}  // namespace
}  // namespace rcpcnv
