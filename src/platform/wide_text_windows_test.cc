/*
 * Checks the path and error conversions against the real system, and that bytes written through
 * FileSink come back unchanged through FileSource. The error test chains ErrorNumber into
 * ErrorText, so it covers the code table and the wording together. The file test makes its own
 * file in the current folder, named through LongPath, and deletes it after reading it back.
 */
#include "platform/wide_text_windows.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "platform/error_text.h"
#include "platform/file_io.h"

namespace rcpcnv {
namespace {

struct LongPathCase {
  const char* name;
  const wchar_t* path;
};

TEST(LongPathTest, AbsoluteNamesTakeTheLongFormOnce) {
  // C:/recipes/./old/../soup.txt is made C:\recipes\soup.txt by GetFullPathNameW and then takes
  // the prefix; \\?\C:\recipes\soup.txt already has it and must not get a second.
  const LongPathCase cases[] = {
      {"C:\\recipes\\soup.txt", L"\\\\?\\C:\\recipes\\soup.txt"},
      {"C:/recipes/./old/../soup.txt", L"\\\\?\\C:\\recipes\\soup.txt"},
      {"\\\\server\\share\\soup.txt", L"\\\\?\\UNC\\server\\share\\soup.txt"},
      {"\\\\?\\C:\\recipes\\soup.txt", L"\\\\?\\C:\\recipes\\soup.txt"},
      {"C:\\Cr\xc3\xa8me br\xc3\xbbl\xc3\xa9"
       "e.txt",
       L"\\\\?\\C:\\Cr\u00e8me br\u00fbl\u00e9e.txt"},
      {"NUL", L"\\\\.\\NUL"},
      // The forward-slash forms of both prefixes, normalised as any other.
      {"//?/C:/recipes/soup.txt", L"\\\\?\\C:\\recipes\\soup.txt"},
      {"\\\\?/C:/recipes/old/../soup.txt", L"\\\\?\\C:\\recipes\\soup.txt"},
      {"//?/UNC/server/share/soup.txt", L"\\\\?\\UNC\\server\\share\\soup.txt"},
      {"//./NUL", L"\\\\.\\NUL"},
      {"//./C:/recipes/soup.txt", L"\\\\.\\C:\\recipes\\soup.txt"},
  };
  for (const LongPathCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::wstring path;
    int error = 0;
    ASSERT_TRUE(LongPath(c.name, &path, &error));
    EXPECT_EQ(path, c.path);
  }
}

TEST(LongPathTest, RelativeNamesStartAtTheCurrentFolder) {
  std::wstring path;
  int error = 0;
  ASSERT_TRUE(LongPath("soup.txt", &path, &error));
  // The current folder differs from run to run, so only the two ends are checked: four characters
  // of prefix, and the nine of \soup.txt, whose backslash shows that a folder stands before it.
  EXPECT_EQ(path.substr(0, 4), L"\\\\?\\");
  EXPECT_EQ(path.substr(path.size() - 9), L"\\soup.txt");
}

TEST(LongPathTest, NamesThatAreNoUtf8OrEmptyAreRefused) {
  std::wstring path;
  int error = 0;
  // The byte 0xff occurs nowhere in UTF-8, so Widen fails and LongPath hands on its EILSEQ.
  EXPECT_FALSE(LongPath("soup\xff.txt", &path, &error));
  EXPECT_EQ(error, EILSEQ);
  // An empty name widens without error; it is LongPath itself that refuses it.
  EXPECT_FALSE(LongPath("", &path, &error));
  EXPECT_EQ(error, ENOENT);
}

TEST(ErrorTextTest, SystemErrorsReadAsOnLinux) {
  EXPECT_STREQ(ErrorText(ErrorNumber(ERROR_FILE_NOT_FOUND)),
               "No such file or directory");
  EXPECT_STREQ(ErrorText(ErrorNumber(ERROR_ACCESS_DENIED)),
               "Permission denied");
  EXPECT_STREQ(ErrorText(ErrorNumber(ERROR_DISK_FULL)),
               "No space left on device");
  EXPECT_STREQ(ErrorText(ErrorNumber(ERROR_NO_DATA)), "Broken pipe");
  EXPECT_STREQ(ErrorText(ENAMETOOLONG), "File name too long");
  // A file that another program holds: what to do about it.
  for (DWORD held :
       {ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION, ERROR_DELETE_PENDING}) {
    EXPECT_STREQ(ErrorText(ErrorNumber(held)),
                 "it is open in another program; close it there and try "
                 "again");
  }
  // One without an errno: the system's words, without its line end.
  std::string_view text = ErrorText(ErrorNumber(ERROR_INVALID_FUNCTION));
  EXPECT_FALSE(text.empty());
  EXPECT_NE(text.back(), '\n');
  EXPECT_NE(text.back(), '.');
}

TEST(BinaryFileTest, BytesPassUnchanged) {
  std::wstring path;
  int error = 0;
  ASSERT_TRUE(LongPath("rcpcnv-binary-test.txt", &path, &error));
  // Line ends of each kind, 0x1a and a byte that is no UTF-8: a text-mode stream on Windows would
  // alter some of these or stop at them.
  const std::string bytes = "line\r\nbare lf\nbare cr\r\x1a end\xff";
  HANDLE written = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr,
                                 CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(written, INVALID_HANDLE_VALUE);
  FileSink sink(ToNativeFile(written), "sink", true);
  ASSERT_TRUE(sink.Write(bytes));
  // The file was opened with no sharing, so it must be closed before the second CreateFileW can
  // succeed.
  ASSERT_TRUE(sink.Close());
  HANDLE read = ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(read, INVALID_HANDLE_VALUE);
  FileSource source(ToNativeFile(read), "source", true);
  std::string back;
  // Shorter than the 28 bytes written, so the loop has to join at least four reads; a count of 0
  // marks the end.
  char piece[7];
  std::size_t count = 0;
  while (source.Read(piece, &count) && count > 0) back.append(piece, count);
  // A handle still open without sharing would make the delete below fail.
  EXPECT_TRUE(source.Close());
  ::DeleteFileW(path.c_str());
  EXPECT_EQ(back, bytes);
}

}  // namespace
}  // namespace rcpcnv
