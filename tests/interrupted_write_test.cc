// Writes that a signal really interrupts. rcpcnv installs no signal handler,
// so the system restarts its writes by itself and the whole program cannot
// be made to see one (PipeTest stops and continues it instead). A process
// with a handler installed without SA_RESTART does get short writes and
// EINTR, and the file layer's writer must still deliver every byte, in
// order: this test installs such a handler around a real pipe.

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>

#include "common/file_io.h"

namespace rcpcnv {
namespace {

std::atomic<int> alarms_taken{0};

void TakeAlarm(int) { alarms_taken.fetch_add(1); }

TEST(InterruptedWriteTest, FileSinkDeliversEveryByteThroughInterruptions) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  // A slow reader, on a thread that never takes the alarm, so that the
  // writer waits in write() when the alarms come.
  sigset_t alarm_only;
  sigemptyset(&alarm_only);
  sigaddset(&alarm_only, SIGALRM);
  ::pthread_sigmask(SIG_BLOCK, &alarm_only, nullptr);
  std::string received;
  std::thread reader([&received, read_end = ends[0]] {
    char chunk[1024];
    for (;;) {
      ssize_t n = ::read(read_end, chunk, sizeof chunk);
      if (n <= 0) break;
      received.append(chunk, static_cast<std::size_t>(n));
      ::usleep(50);
    }
    ::close(read_end);
  });
  ::pthread_sigmask(SIG_UNBLOCK, &alarm_only, nullptr);

  // No SA_RESTART: an alarm cuts the write short, or fails it with EINTR.
  // The handler stays installed afterwards, as an alarm may still be on
  // its way when the timer is stopped.
  struct sigaction action = {};
  action.sa_handler = TakeAlarm;
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(::sigaction(SIGALRM, &action, nullptr), 0);
  itimerval every_millisecond = {{0, 1000}, {0, 1000}};
  ASSERT_EQ(::setitimer(ITIMER_REAL, &every_millisecond, nullptr), 0);

  std::string bytes(4 << 20, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<char>(i * 7 % 251);
  }
  FileSink sink(ends[1], "pipe", true);
  bool written = sink.Write(bytes);
  itimerval stopped = {};
  ::setitimer(ITIMER_REAL, &stopped, nullptr);
  EXPECT_TRUE(sink.Close());
  reader.join();

  EXPECT_TRUE(written);
  EXPECT_EQ(sink.error(), 0);
  EXPECT_GT(alarms_taken.load(), 0);
  EXPECT_EQ(received.size(), bytes.size());
  EXPECT_TRUE(received == bytes);
}

}  // namespace
}  // namespace rcpcnv
