#include "platform/standard_streams.h"

#include <windows.h>

#include <initializer_list>
#include <string>

#include "platform/file_identity_windows.h"
#include "platform/wide_text_windows.h"

namespace rcpcnv {
namespace {

// The regular file that `name` leads to; false for anything else.
bool RegularFile(const char* name, FileIdentity* identity) {
  std::wstring path;
  int error = 0;
  return LongPath(name, &path, &error) &&
         IdentifyNamedFile(path.c_str(), identity) && IsRegular(*identity);
}

}  // namespace

NativeFile StandardOutputFile() {
  return ToNativeFile(::GetStdHandle(STD_OUTPUT_HANDLE));
}
NativeFile StandardErrorFile() {
  return ToNativeFile(::GetStdHandle(STD_ERROR_HANDLE));
}

bool IsTerminal(NativeFile file) {
  DWORD mode = 0;
  return file != kNoFile && ::GetConsoleMode(ToHandle(file), &mode) != 0;
}

bool TerminalReadsUtf8() { return true; }

// The console is cleared here, through its own calls, which every Windows
// console knows (escape sequences need a mode that older ones lack): no text
// is left to write.
std::string_view ClearScreenText(NativeFile terminal) {
  HANDLE console = ToHandle(terminal);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!::GetConsoleScreenBufferInfo(console, &info)) return {};
  DWORD cells =
      static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  COORD top_left = {0, 0};
  DWORD done = 0;
  ::FillConsoleOutputCharacterW(console, L' ', cells, top_left, &done);
  ::FillConsoleOutputAttribute(console, info.wAttributes, cells, top_left,
                               &done);
  ::SetConsoleCursorPosition(console, top_left);
  return {};
}

bool HoldClosedStandardDescriptors(int*) { return true; }

StreamOnFile FindStreamOnRunFiles(const char* input_name,
                                  const char* output_name) {
  FileIdentity input;
  FileIdentity output;
  bool has_input = RegularFile(input_name, &input);
  bool has_output = RegularFile(output_name, &output);
  StreamOnFile found;
  for (DWORD which : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    FileIdentity stream;
    if (!IdentifyOpenFile(::GetStdHandle(which), &stream) ||
        !IsRegular(stream)) {
      continue;
    }
    bool on_input = has_input && SameFile(stream, input);
    bool on_output = has_output && SameFile(stream, output);
    bool on_export = !on_input && !on_output &&
                     OpenFileBeginsLikeMkcExport(::GetStdHandle(which));
    if (!on_input && !on_output && !on_export) continue;
    if (which == STD_ERROR_HANDLE) found.error_on_file = true;
    if (!found.stream.empty()) continue;
    found.stream =
        which == STD_OUTPUT_HANDLE ? kStandardOutput : kStandardError;
    found.on_export = on_export;
    if (on_export) continue;
    found.file = on_input ? "input" : "output";
    found.name = on_input ? input_name : output_name;
  }
  return found;
}

}  // namespace rcpcnv
