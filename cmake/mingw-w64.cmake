# SPDX-License-Identifier: MIT
# Cross-compiles for 64-bit Windows with Debian's mingw-w64, the posix thread
# model (std::thread and std::jthread need it; the win32 model has neither):
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# The programs link the C and C++ runtimes statically, so a .exe runs alone,
# under Wine or on Windows, without libstdc++-6.dll or libwinpthread-1.dll.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZEMBROT_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZEMBROT_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZEMBROT_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZEMBROT_MINGW_TRIPLE}-windres)

# Headers, libraries and packages come from the cross tree only, so the build
# machine's Qt is never taken for the target's; programs from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${ZEMBROT_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# mingw's off_t and struct stat's st_size are 32 bits unless asked: a batch
# over 2 GiB would be measured wrongly by anything that uses them.
set(CMAKE_C_FLAGS_INIT "-D_FILE_OFFSET_BITS=64")
set(CMAKE_CXX_FLAGS_INIT "-D_FILE_OFFSET_BITS=64")
