// A stand-in for a virus scanner or a sync tool, for the whole-program tests
// of the Windows program under Wine: it opens the file named first for
// reading without delete sharing, as such a tool does, creates the file
// named second to say that it holds it, holds it for the milliseconds given
// third, and ends. Status 1 when a file cannot be opened or created.

#include <windows.h>

#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  HANDLE held =
      ::CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (held == INVALID_HANDLE_VALUE) return 1;
  HANDLE told =
      ::CreateFileA(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  if (told == INVALID_HANDLE_VALUE) return 1;
  ::CloseHandle(told);
  ::Sleep(static_cast<DWORD>(std::strtoul(argv[3], nullptr, 10)));
  ::CloseHandle(held);
  return 0;
}
