#include "platform/file_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace rcpcnv {
namespace {

// A file in a fresh temporary folder, removed with the folder afterwards.
class FileSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/rcpcnv-file-io.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
    path_ = folder_ + "/input";
  }
  void TearDown() override {
    std::remove(path_.c_str());
    ::rmdir(folder_.c_str());
  }

  int OpenWith(const std::string& bytes) {
    std::FILE* file = std::fopen(path_.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return ::open(path_.c_str(), O_RDONLY);
  }

  std::string folder_;
  std::string path_;
};

// Reads everything in pieces of `piece` bytes, as the record reader does.
std::string ReadAll(FileSource& source, std::size_t piece) {
  std::string all;
  std::string buffer(piece, '\0');
  std::size_t count = 0;
  while (source.Read(buffer, &count) && count > 0) all.append(buffer, 0, count);
  return all;
}

TEST_F(FileSourceTest, SmallReadsDeliverEveryByteAcrossChunkBoundaries) {
  // Two chunks and a part of a third, in a pattern that shows any byte
  // lost, doubled or moved.
  std::string bytes;
  for (std::size_t i = 0; i < 2 * FileSource::kChunkSize + 1000; ++i) {
    bytes += static_cast<char>('a' + i % 23);
  }
  for (std::size_t piece : {std::size_t{2048}, std::size_t{1000}}) {
    SCOPED_TRACE(piece);
    FileSource source(OpenWith(bytes), "input", true);
    EXPECT_EQ(ReadAll(source, piece), bytes);
    std::string buffer(16, '\0');
    std::size_t count = 99;
    EXPECT_TRUE(source.Read(buffer, &count));
    EXPECT_EQ(count, 0u) << "a read after the end delivers nothing";
    EXPECT_TRUE(source.Close());
  }
}

TEST_F(FileSourceTest, FailedReadKeepsTheSystemsReason) {
  FileSource source(::open(folder_.c_str(), O_RDONLY), "folder", true);
  std::string buffer(2048, '\0');
  std::size_t count = 99;
  EXPECT_FALSE(source.Read(buffer, &count));
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(source.error(), EISDIR);
}

// A descriptor in non-blocking mode, as a parent may hand one over, answers
// EAGAIN whenever the pipe is empty or full; the file layer waits instead
// of failing, and loses nothing.
TEST(NonBlockingTest, ReadsAndWritesWaitForThePipe) {
  std::string bytes(300 * 1024, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<char>(i * 13 % 251);
  }
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_NONBLOCK), 0);
  // A slow writer before the source's reads, and a slow reader of the
  // sink's writes: both find the pipe not ready again and again.
  std::string received;
  std::thread reader([&received, read_end = ends[0]] {
    FileSource source(read_end, "pipe", true);
    std::string buffer(4096, '\0');
    std::size_t count = 0;
    while (source.Read(buffer, &count) && count > 0) {
      received.append(buffer, 0, count);
      ::usleep(200);
    }
    EXPECT_EQ(source.error(), 0);
  });
  FileSink sink(ends[1], "pipe", true);
  ::usleep(20000);
  bool written = sink.Write(bytes);
  EXPECT_TRUE(sink.Close());
  reader.join();
  EXPECT_TRUE(written);
  EXPECT_EQ(sink.error(), 0);
  EXPECT_TRUE(received == bytes);
}

// A write that the pipe takes one byte of (one byte free in its last page,
// and no page free) is a short write like any other, not a failure: the
// rest follows once the reader has made room.
TEST(NonBlockingTest, WriteTakenOneByteAtFirstDeliversTheRest) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_NONBLOCK), 0);
  const int capacity = ::fcntl(ends[1], F_GETPIPE_SZ);
  ASSERT_GT(capacity, 1);
  const std::string filling(static_cast<std::size_t>(capacity) - 1, 'f');
  ASSERT_EQ(::write(ends[1], filling.data(), filling.size()),
            static_cast<ssize_t>(filling.size()));
  // One byte more than whole pages: the pipe puts that byte in its last
  // page, and has no page for the rest.
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  std::string bytes(2 * page + 1, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<char>(i * 13 % 251);
  }
  std::string received;
  int queued = 0;
  // The reader makes room only once the first write has taken its byte.
  std::thread reader([&received, &queued, capacity, read_end = ends[0]] {
    for (int waited = 0; waited < 10000; ++waited) {
      if (::ioctl(read_end, FIONREAD, &queued) != 0 || queued >= capacity) {
        break;
      }
      ::usleep(1000);
    }
    FileSource source(read_end, "pipe", true);
    std::string buffer(4096, '\0');
    std::size_t count = 0;
    while (source.Read(buffer, &count) && count > 0) {
      received.append(buffer, 0, count);
    }
  });
  FileSink sink(ends[1], "pipe", true);
  bool written = sink.Write(bytes);
  EXPECT_TRUE(sink.Close());
  reader.join();
  EXPECT_EQ(queued, capacity) << "the first write took no single byte";
  EXPECT_TRUE(written);
  EXPECT_EQ(sink.error(), 0);
  EXPECT_TRUE(received == filling + bytes);
}

}  // namespace
}  // namespace rcpcnv
