# Toolchain for 64-bit Windows with Debian's mingw-w64 (package
# g++-mingw-w64-x86-64-posix), run and tested under Wine (package wine64):
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/windows.cmake
# The program is linked statically: rcpcnv.exe needs no DLL beyond those
# every Windows ships. The tests run through wine with a prefix of the
# build's own (RCPCNV_WINE_PREFIX, made when the build is configured);
# GoogleTest is built for the target from Debian's sources (package
# googletest), and the profile-guided step is left out.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(RCPCNV_MINGW x86_64-w64-mingw32)
# The posix flavour: its C++ library has std::thread, which GoogleTest uses.
set(CMAKE_C_COMPILER ${RCPCNV_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RCPCNV_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${RCPCNV_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${RCPCNV_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No libgcc, libstdc++ or winpthread DLL beside the program.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(RCPCNV_WINE_PROGRAM wine)
if(NOT RCPCNV_WINE_PROGRAM)
  message(FATAL_ERROR "wine not found: install wine64 to run the Windows "
                      "build's tests, or configure with -DBUILD_TESTING=OFF")
endif()
# The compiler checks configure small projects of their own with this file;
# the prefix is the one of the build that they belong to.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES RCPCNV_WINE_PREFIX)
if(NOT RCPCNV_WINE_PREFIX)
  set(RCPCNV_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
endif()
find_program(RCPCNV_ENV_PROGRAM env REQUIRED)
# Without Wine's own messages, which would mix with the program's.
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${RCPCNV_ENV_PROGRAM} WINEPREFIX=${RCPCNV_WINE_PREFIX} WINEDEBUG=-all
    ${RCPCNV_WINE_PROGRAM})
