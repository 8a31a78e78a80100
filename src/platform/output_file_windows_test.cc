#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_open.h"
#include "platform/native_file.h"
#include "platform/output_file.h"
#include "platform/wide_text_windows.h"

namespace rcpcnv {
namespace {

constexpr DWORD kShareReadWrite = FILE_SHARE_READ | FILE_SHARE_WRITE;

// A folder of the test's own in the current one, with an input and an old
// output in it; another program that holds a file is a handle of the test
// opened without FILE_SHARE_DELETE, which Wine enforces as Windows does.
class OutputFileTest : public ::testing::Test {
 protected:
  OutputFileTest() {
    folder_ = std::string("rcpcnv-") +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ::CreateDirectoryA(folder_.c_str(), nullptr);
    Write("in.txt", "\"Soup\"\r\n");
    Write("out.dkf", "old output");
  }
  ~OutputFileTest() override {
    for (const std::string& name : Files()) {
      ::DeleteFileA((folder_ + "\\" + name).c_str());
    }
    ::RemoveDirectoryA(folder_.c_str());
  }

  std::string Name(const char* file) const { return folder_ + "\\" + file; }

  void Write(const char* file, const std::string& bytes) const {
    HANDLE handle = ::CreateFileA(Name(file).c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(handle, bytes.data(),
                            static_cast<DWORD>(bytes.size()), &written,
                            nullptr));
    ::CloseHandle(handle);
  }

  std::string Read(const char* file) const {
    HANDLE handle =
        ::CreateFileA(Name(file).c_str(), GENERIC_READ, kShareReadWrite,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return "(none)";
    char bytes[256];
    DWORD count = 0;
    ::ReadFile(handle, bytes, sizeof bytes, &count, nullptr);
    ::CloseHandle(handle);
    return std::string(bytes, count);
  }

  // The names in the folder, and those of them that are temporary files.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = ::FindFirstFileA(Name("*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      std::string name = found.cFileName;
      if (name != "." && name != "..") names.push_back(name);
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
    return names;
  }
  std::vector<std::string> Temporaries() const {
    std::vector<std::string> names;
    for (const std::string& name : Files()) {
      if (name.find(".rcpcnv-") != std::string::npos) names.push_back(name);
    }
    return names;
  }

  // Another program's handle to `file`, shared as `share` allows.
  HANDLE Hold(const std::string& file, DWORD share) const {
    return ::CreateFileA((folder_ + "\\" + file).c_str(), GENERIC_READ, share,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  }

  // Opens the output out.dkf for the input and writes `bytes` to it; false
  // when it is refused.
  bool OpenAndWrite(OutputFile& output, const std::string& bytes) {
    bool directory = false;
    int error = 0;
    input_ = ToHandle(OpenInput(Name("in.txt").c_str(), &directory, &error));
    EXPECT_NE(input_, INVALID_HANDLE_VALUE);
    NativeFile file = output.Open(Name("out.dkf").c_str(), ToNativeFile(input_),
                                  [](std::string_view) { return true; });
    if (file == kNoFile) return false;
    DWORD written = 0;
    EXPECT_TRUE(::WriteFile(ToHandle(file), bytes.data(),
                            static_cast<DWORD>(bytes.size()), &written,
                            nullptr));
    EXPECT_TRUE(::CloseHandle(ToHandle(file)));
    return true;
  }

  // Opens out.dkf, writes "new output" to it and holds its temporary file
  // as a scanner would; sets *temporary to its name. INVALID_HANDLE_VALUE
  // when one of these fails.
  HANDLE WriteAndHoldNewFile(OutputFile& output, std::string* temporary) {
    if (!OpenAndWrite(output, "new output") || Temporaries().size() != 1) {
      return INVALID_HANDLE_VALUE;
    }
    *temporary = Temporaries()[0];
    return Hold(*temporary, kShareReadWrite);
  }

  void TearDown() override {
    if (input_ != INVALID_HANDLE_VALUE) ::CloseHandle(input_);
  }

  std::string folder_;
  HANDLE input_ = INVALID_HANDLE_VALUE;
};

// The replacement needs the old output deleted: held by a program that does
// not let others delete it, the output is refused before any work, and
// left to that program as it was.
TEST_F(OutputFileTest, OutputHeldWithoutDeleteSharingIsRefusedAtOnce) {
  HANDLE held = Hold("out.dkf", kShareReadWrite);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const std::unique_ptr<OutputFile> made = NewOutputFile();
  OutputFile& output = *made;
  EXPECT_FALSE(OpenAndWrite(output, "new output"));
  EXPECT_EQ(output.refusal(), OutputRefusal::kCannotWrite);
  EXPECT_EQ(output.refusal_error(), EBUSY);
  EXPECT_EQ(Temporaries(), std::vector<std::string>{});
  // The other program's handle still reads the file.
  char byte = 0;
  DWORD count = 0;
  EXPECT_TRUE(::ReadFile(held, &byte, 1, &count, nullptr));
  EXPECT_EQ(count, 1u);
  ::CloseHandle(held);
  EXPECT_EQ(Read("out.dkf"), "old output");
}

TEST_F(OutputFileTest, OutputHeldWithDeleteSharingIsReplaced) {
  HANDLE held = Hold("out.dkf", kShareReadWrite | FILE_SHARE_DELETE);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const std::unique_ptr<OutputFile> made = NewOutputFile();
  OutputFile& output = *made;
  ASSERT_TRUE(OpenAndWrite(output, "new output"));
  ::CloseHandle(held);
  int error = 0;
  EXPECT_TRUE(output.Commit(&error)) << error;
  EXPECT_EQ(Read("out.dkf"), "new output");
  EXPECT_EQ(Temporaries(), std::vector<std::string>{});
}

// A virus scanner or sync tool that opens the finished temporary file
// without delete sharing, and lets it go some time later.
TEST_F(OutputFileTest, ScannerHoldingTheNewFileIsWaitedOut) {
  const std::unique_ptr<OutputFile> made = NewOutputFile();
  OutputFile& output = *made;
  std::string temporary;
  HANDLE held = WriteAndHoldNewFile(output, &temporary);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::thread scanner([held] {
    ::Sleep(500);
    ::CloseHandle(held);
  });
  int error = 0;
  bool committed = output.Commit(&error);
  scanner.join();
  EXPECT_TRUE(committed) << error;
  EXPECT_EQ(Read("out.dkf"), "new output");
  EXPECT_EQ(Temporaries(), std::vector<std::string>{});
}

// One that never lets go: the old output stays, and the temporary file
// that cannot be removed either is named, by its full name.
TEST_F(OutputFileTest, ScannerThatKeepsTheNewFileHasItNamed) {
  const std::unique_ptr<OutputFile> made = NewOutputFile();
  OutputFile& output = *made;
  std::string temporary;
  HANDLE held = WriteAndHoldNewFile(output, &temporary);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  int error = 0;
  EXPECT_FALSE(output.Commit(&error));
  ::CloseHandle(held);
  EXPECT_EQ(error, EBUSY);
  EXPECT_EQ(Read("out.dkf"), "old output");
  std::wstring full;
  ASSERT_TRUE(LongPath(Name(temporary.c_str()).c_str(), &full, &error));
  ASSERT_EQ(full.substr(0, 4), L"\\\\?\\");
  EXPECT_EQ(output.left_temporary(), Narrow(full.substr(4)));
  EXPECT_FALSE(output.conversion_kept());
  EXPECT_EQ(Read(temporary.c_str()), "new output");
}

}  // namespace
}  // namespace rcpcnv
