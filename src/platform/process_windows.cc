#include "platform/process.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <string>
#include <vector>

#include "platform/output_file.h"
#include "platform/wide_text_windows.h"

namespace rcpcnv {
namespace {

// The C library's arguments are in the ANSI code page, where a name in
// another script turns into question marks; the wide command line holds it
// as typed.
void UseUtf8Arguments(int* argc, const char* const** argv) {
  static std::vector<std::string> texts;
  static std::vector<const char*> pointers;
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return;
  for (int i = 0; i < count; ++i) texts.push_back(Narrow(wide[i]));
  ::LocalFree(wide);
  for (const std::string& text : texts) pointers.push_back(text.c_str());
  pointers.push_back(nullptr);
  *argc = count;
  *argv = pointers.data();
}

}  // namespace

bool PrepareProcess(int* argc, const char* const** argv, std::string_view*,
                    int*) {
  UseUtf8Arguments(argc, argv);
  RemoveTemporaryOnSignals();
  return true;
}

}  // namespace rcpcnv
