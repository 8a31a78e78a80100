# Toolchain for a cross build with Debian's cross compilers, run and tested
# under qemu-user:
#   cmake -S . -B build/s390x -DCMAKE_TOOLCHAIN_FILE=cmake/cross.cmake \
#         -DRCPCNV_TARGET=s390x-linux-gnu [-DRCPCNV_QEMU=qemu-s390x]
# RCPCNV_TARGET is the target triple, the prefix of the compilers
# (g++-TRIPLE, package g++-TRIPLE) and the folder of the target's libraries
# (/usr/TRIPLE). RCPCNV_QEMU is the qemu-user program that runs the target's
# programs (package qemu-user); it defaults to the one named after the
# triple's processor. The programs are static, the tests run through it, GoogleTest is built for the
# target from Debian's sources (package googletest), and the profile-guided
# step is left out.

if(NOT RCPCNV_TARGET)
  message(FATAL_ERROR "cmake/cross.cmake needs -DRCPCNV_TARGET=TRIPLE, "
                      "such as s390x-linux-gnu or i686-linux-gnu")
endif()
# The compiler checks configure small projects of their own with this file.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES RCPCNV_TARGET RCPCNV_QEMU)

string(REGEX MATCH "^[^-]+" processor "${RCPCNV_TARGET}")
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${processor})
set(CMAKE_C_COMPILER ${RCPCNV_TARGET}-gcc)
set(CMAKE_CXX_COMPILER ${RCPCNV_TARGET}-g++)

# Libraries and headers from the target's folder only; programs (gzip,
# groff) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${RCPCNV_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(NOT RCPCNV_QEMU)
  # qemu names some processors otherwise than the triples do.
  set(qemu_names i386 i386 i386 arm ppc64le)
  set(triple_names i686 i586 i386 arm powerpc64le)
  list(FIND triple_names "${processor}" known)
  if(known EQUAL -1)
    set(RCPCNV_QEMU qemu-${processor})
  else()
    list(GET qemu_names ${known} qemu_name)
    set(RCPCNV_QEMU qemu-${qemu_name})
  endif()
endif()
find_program(RCPCNV_QEMU_PROGRAM ${RCPCNV_QEMU})
if(NOT RCPCNV_QEMU_PROGRAM)
  message(FATAL_ERROR "${RCPCNV_QEMU} not found: install qemu-user, or name "
                      "the emulator with -DRCPCNV_QEMU=...")
endif()
# The programs are linked statically, so that the emulator needs no -L for
# the target's dynamic loader and libraries: with -L, qemu-user takes every
# absolute name that its folder also holds, "/" among them, from that
# folder, and a run that walks a name from the root would walk the target's
# folder instead of the system's.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_CROSSCOMPILING_EMULATOR ${RCPCNV_QEMU_PROGRAM})
