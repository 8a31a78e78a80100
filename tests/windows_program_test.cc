// rcpcnv.exe as Windows starts it: in a console window of its own (as
// Explorer does on a double-click), in the console of the program that
// started it (as Command Prompt does), or with its streams redirected; what
// its window shows; what Windows reads of the program file itself; and the
// attributes of an output it replaces.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::wstring_view kNotice = L"Press any key to close this window.";
// Long enough for Wine to start a program and its console, short enough
// that a run which waits where it must not fails the test soon.
constexpr DWORD kRunTimeout = 30000;
// Longer than a run of the example takes from its start to its end.
constexpr DWORD kStartTime = 3000;

// A path of the build machine as Windows reaches it: Wine's drive Z: is the
// root folder.
std::wstring WindowsPath(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  std::wstring wide(path.begin(), path.end());
  return path.starts_with('\\') ? L"Z:" + wide : wide;
}

bool UnderWine() {
  return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"),
                          "wine_get_version") != nullptr;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// The console's screen, one text per row, blanks at the ends of rows cut.
std::vector<std::wstring> ScreenRows() {
  std::vector<std::wstring> rows;
  HANDLE screen = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (screen == INVALID_HANDLE_VALUE) return rows;
  if (::GetConsoleScreenBufferInfo(screen, &info)) {
    std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
    for (SHORT y = 0; y < info.dwSize.Y; ++y) {
      DWORD read = 0;
      ::ReadConsoleOutputCharacterW(
          screen, row.data(), static_cast<DWORD>(row.size()), {0, y}, &read);
      std::wstring text = row.substr(0, read);
      text.erase(text.find_last_not_of(L' ') + 1);
      rows.push_back(text);
    }
  }
  ::CloseHandle(screen);
  return rows;
}

bool Shows(const std::vector<std::wstring>& rows, std::wstring_view text) {
  return std::find(rows.begin(), rows.end(), text) != rows.end();
}

// A key pressed and let go in the console this process is attached to.
void PressKey(WORD key, wchar_t character) {
  HANDLE keyboard = ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(keyboard, INVALID_HANDLE_VALUE);
  INPUT_RECORD events[2] = {};
  for (int i = 0; i < 2; ++i) {
    events[i].EventType = KEY_EVENT;
    events[i].Event.KeyEvent.bKeyDown = i == 0;
    events[i].Event.KeyEvent.wRepeatCount = 1;
    events[i].Event.KeyEvent.wVirtualKeyCode = key;
    events[i].Event.KeyEvent.uChar.UnicodeChar = character;
  }
  DWORD written = 0;
  EXPECT_TRUE(::WriteConsoleInputW(keyboard, events, 2, &written));
  ::CloseHandle(keyboard);
}

// How rcpcnv.exe is started.
enum class Start {
  kOwnConsole,        // a new console window, as Explorer starts it
  kInheritedConsole,  // the console of the starting program, as from cmd
  kRedirected,        // a new console, but the streams go to files
  kDetached,          // no console at all, the streams to files
};

class WindowsProgramTest : public ::testing::Test {
 protected:
  WindowsProgramTest() {
    std::wstring temporary(MAX_PATH + 1, L'\0');
    temporary.resize(::GetTempPathW(MAX_PATH + 1, temporary.data()));
    dir_ = fs::path(temporary) /
           ("rcpcnv-test-" + std::to_string(::GetCurrentProcessId()) + "-" +
            std::to_string(::GetTickCount64()));
    fs::create_directories(dir_);
    ::FreeConsole();
  }
  ~WindowsProgramTest() override {
    ::FreeConsole();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  void SetUp() override {
    if (UnderWine() && !::GetEnvironmentVariableW(L"DISPLAY", nullptr, 0)) {
      GTEST_SKIP() << "Wine makes a console window only on a display "
                      "(DISPLAY, as under xvfb-run)";
    }
  }

  void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream file(dir_ / name, std::ios::binary);
    file << bytes;
    ASSERT_TRUE(file.good());
  }

  // Starts rcpcnv.exe with `arguments` in the test's folder.
  void Launch(const std::wstring& arguments, Start start) {
    std::wstring command =
        L"\"" + WindowsPath(RCPCNV_BINARY) + L"\" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    DWORD flags = start == Start::kInheritedConsole ? 0
                  : start == Start::kDetached       ? DETACHED_PROCESS
                                                    : CREATE_NEW_CONSOLE;
    SECURITY_ATTRIBUTES inherited = {sizeof(inherited), nullptr, TRUE};
    HANDLE streams = INVALID_HANDLE_VALUE;
    if (start == Start::kRedirected || start == Start::kDetached) {
      streams = ::CreateFileW((dir_ / "streams.txt").c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                              CREATE_ALWAYS, 0, nullptr);
      ASSERT_NE(streams, INVALID_HANDLE_VALUE);
      startup.dwFlags = STARTF_USESTDHANDLES;
      startup.hStdInput = nullptr;
      startup.hStdOutput = streams;
      startup.hStdError = streams;
    }
    if (start == Start::kInheritedConsole) {
      ASSERT_TRUE(::AllocConsole());
    }
    ASSERT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr,
                                 start != Start::kOwnConsole, flags, nullptr,
                                 dir_.c_str(), &startup, &process_));
    ::CloseHandle(process_.hThread);
    if (streams != INVALID_HANDLE_VALUE) ::CloseHandle(streams);
  }

  // Attaches to the window of the run started with Start::kOwnConsole and
  // returns its rows once it shows the notice. The run, which takes a
  // fraction of a second, must still be there after some seconds: waiting.
  // (Attached earlier, this process would share the window from the start,
  // and the run would rightly not wait.)
  std::vector<std::wstring> RowsWhileWaiting() {
    if (::WaitForSingleObject(process_.hProcess, kStartTime) != WAIT_TIMEOUT) {
      ADD_FAILURE() << "the run ended without waiting for a key";
      return {};
    }
    auto until = std::chrono::steady_clock::now() +
                 std::chrono::milliseconds(kRunTimeout);
    while (std::chrono::steady_clock::now() < until) {
      if (::AttachConsole(process_.dwProcessId)) {
        std::vector<std::wstring> rows = ScreenRows();
        if (Shows(rows, kNotice)) return rows;
        ::FreeConsole();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ADD_FAILURE() << "the window never showed the notice";
    return {};
  }

  // Waits for the run's end and returns its exit status; -1, after ending
  // it, when it is still running after the timeout.
  int Finish() {
    DWORD status = static_cast<DWORD>(-1);
    if (::WaitForSingleObject(process_.hProcess, kRunTimeout) !=
        WAIT_OBJECT_0) {
      ::TerminateProcess(process_.hProcess, status);
      ::WaitForSingleObject(process_.hProcess, kRunTimeout);
      ADD_FAILURE() << "the run was still running";
    } else {
      ::GetExitCodeProcess(process_.hProcess, &status);
    }
    ::CloseHandle(process_.hProcess);
    return static_cast<int>(status);
  }

  fs::path dir_;
  PROCESS_INFORMATION process_ = {};
};

const std::string kExampleInput =
    ReadBytes(WindowsPath(RCPCNV_SOURCE_DIR "/examples/family.txt"));
const std::string kExampleOutput =
    ReadBytes(WindowsPath(RCPCNV_SOURCE_DIR "/examples/family.dkf"));

// What the window holds before it closes, whatever the run's end, and the
// status the run ends with once a key is pressed.
TEST_F(WindowsProgramTest, OwnWindowWaitsForAKeyAfterTheNotice) {
  struct Case {
    const wchar_t* arguments;
    const wchar_t* last_message;  // the row before the notice
    int status;
  };
  const Case cases[] = {
      {L"family.txt family.dkf", L"End of File!", 0},
      {L"family.txt", L"", 1},  // the usage text, ending in a blank row
      {L"missing.txt family.dkf",
       L"rcpcnv: cannot open missing.txt: No such file or directory", 1},
  };
  WriteFile("family.txt", kExampleInput);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "rcpcnv " << fs::path(c.arguments));
    Launch(c.arguments, Start::kOwnConsole);
    std::vector<std::wstring> rows = RowsWhileWaiting();
    auto notice = std::find(rows.begin(), rows.end(), kNotice);
    ASSERT_NE(notice, rows.end());
    ASSERT_NE(notice, rows.begin());
    EXPECT_EQ(*(notice - 1), c.last_message);
    // Shift alone is not the key.
    PressKey(VK_SHIFT, L'\0');
    EXPECT_EQ(::WaitForSingleObject(process_.hProcess, 500), WAIT_TIMEOUT);
    PressKey('A', L'a');
    ::FreeConsole();
    EXPECT_EQ(Finish(), c.status);
  }
  EXPECT_EQ(ReadBytes(dir_ / "family.dkf"), kExampleOutput);
}

// From a shell's console or with redirected streams nobody needs the window
// held: the run ends on its own (else Finish ends it and fails).
TEST_F(WindowsProgramTest, SharedConsoleOrRedirectedStreamsDoNotWait) {
  WriteFile("family.txt", kExampleInput);
  for (Start start : {Start::kInheritedConsole, Start::kRedirected}) {
    SCOPED_TRACE(start == Start::kRedirected ? "redirected" : "inherited");
    Launch(L"family.txt family.dkf", start);
    EXPECT_EQ(Finish(), 0);
    if (start == Start::kInheritedConsole) {
      std::vector<std::wstring> rows = ScreenRows();
      EXPECT_TRUE(Shows(rows, L"End of File!"));
      EXPECT_FALSE(Shows(rows, kNotice));
      ::FreeConsole();
    } else {
      std::string streams = ReadBytes(dir_ / "streams.txt");
      EXPECT_NE(streams.find("End of File!\r\n"), std::string::npos);
      EXPECT_EQ(streams.find("Press any key"), std::string::npos);
    }
    EXPECT_EQ(ReadBytes(dir_ / "family.dkf"), kExampleOutput);
  }
}

// A collection whose titles mix UTF-8 with an old code page: each progress
// line is shown as its own bytes decide, UTF-8 as the characters typed and
// the others in the console's code page.
TEST_F(WindowsProgramTest, EachTitleLineIsShownAsItsOwnEncoding) {
  const std::string utf8 =
      "Cr\xc3\xa8me br\xc3\xbbl\xc3\xa9"
      "e";
  const std::string cp850 =
      "Cr\x8a"
      "me br\x96l\x82"
      "e";
  std::string input;
  for (const std::string& title : {utf8, cp850, utf8}) {
    input += "\"" + title + "\",\"\",\"Desserts\"\r\n";
  }
  WriteFile("desserts.txt", input);
  Launch(L"desserts.txt desserts.dkf", Start::kOwnConsole);
  std::vector<std::wstring> rows = RowsWhileWaiting();
  UINT code_page = ::GetConsoleOutputCP();
  std::wstring old_title(cp850.size(), L'\0');
  old_title.resize(static_cast<std::size_t>(::MultiByteToWideChar(
      code_page, 0, cp850.data(), static_cast<int>(cp850.size()),
      old_title.data(), static_cast<int>(old_title.size()))));
  EXPECT_TRUE(Shows(rows, L"1-Cr\u00e8me br\u00fbl\u00e9e"));
  EXPECT_TRUE(Shows(rows, L"2-" + old_title)) << "code page " << code_page;
  EXPECT_TRUE(Shows(rows, L"3-Cr\u00e8me br\u00fbl\u00e9e"));
  PressKey(VK_RETURN, L'\r');
  ::FreeConsole();
  EXPECT_EQ(Finish(), 0);
}

// Runs that need no console window.
class WindowsFilesTest : public WindowsProgramTest {
 protected:
  void SetUp() override {}
};

// Hidden and System stay on the file that replaces the old output.
TEST_F(WindowsFilesTest, ReplacedOutputKeepsHiddenAndSystem) {
  WriteFile("family.txt", kExampleInput);
  // An import file of an earlier run, which the run may replace.
  WriteFile("family.dkf",
            "----- Recipe in Dish-Keeper v6.2 Importable Format\r\n");
  const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  ASSERT_TRUE(::SetFileAttributesW((dir_ / "family.dkf").c_str(), kept));
  Launch(L"family.txt family.dkf", Start::kDetached);
  EXPECT_EQ(Finish(), 0);
  DWORD attributes = ::GetFileAttributesW((dir_ / "family.dkf").c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(attributes & kept, kept);
  ::SetFileAttributesW((dir_ / "family.dkf").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadBytes(dir_ / "family.dkf"), kExampleOutput);
}

// What Explorer's Properties show and what Windows reads before the start.
TEST(WindowsProgramFileTest, HasItsVersionAndManifest) {
  const std::wstring path = WindowsPath(RCPCNV_BINARY);
  DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), nullptr);
  ASSERT_GT(size, 0u);
  std::vector<char> info(size);
  ASSERT_TRUE(::GetFileVersionInfoW(path.c_str(), 0, size, info.data()));
  auto text = [&](const wchar_t* name) {
    std::wstring key = L"\\StringFileInfo\\040904B0\\";
    key += name;
    void* value = nullptr;
    UINT length = 0;
    if (!::VerQueryValueW(info.data(), key.c_str(), &value, &length)) {
      return std::wstring();
    }
    return std::wstring(static_cast<const wchar_t*>(value));
  };
  const std::string version = RCPCNV_VERSION;
  EXPECT_EQ(text(L"ProductName"), L"RCPCNV");
  EXPECT_EQ(text(L"ProductVersion"),
            std::wstring(version.begin(), version.end()));
  EXPECT_EQ(text(L"FileVersion"), text(L"ProductVersion"));
  EXPECT_EQ(text(L"OriginalFilename"), L"rcpcnv.exe");
  EXPECT_NE(text(L"FileDescription").find(L"Dish-Keeper"), std::wstring::npos);
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\",
                               reinterpret_cast<void**>(&fixed), &length));
  std::ostringstream numbers;
  numbers << HIWORD(fixed->dwFileVersionMS) << "."
          << LOWORD(fixed->dwFileVersionMS) << "."
          << HIWORD(fixed->dwFileVersionLS);
  EXPECT_EQ(numbers.str(), version);

  HMODULE program =
      ::LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(program, nullptr);
  // The manifest of a program: resource 1 of type 24 (RT_MANIFEST).
  HRSRC found =
      ::FindResourceW(program, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(found, nullptr);
  const char* bytes =
      static_cast<const char*>(::LockResource(::LoadResource(program, found)));
  std::string manifest(bytes, ::SizeofResource(program, found));
  ::FreeLibrary(program);
  for (const char* part :
       {"<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/"
        "WindowsSettings\">true</longPathAware>",
        "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>",
        "level=\"asInvoker\""}) {
    EXPECT_NE(manifest.find(part), std::string::npos) << part;
  }
}

}  // namespace
