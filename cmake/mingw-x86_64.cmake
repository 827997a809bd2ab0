# pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
# Cross-builds the 64-bit Windows DLL with Debian's MinGW-w64 (g++-mingw-w64-x86-64).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PDF417_MINGW_PREFIX x86_64-w64-mingw32 CACHE STRING "Target triplet of the MinGW-w64 tools")
set(CMAKE_C_COMPILER ${PDF417_MINGW_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${PDF417_MINGW_PREFIX}-g++)
set(CMAKE_RC_COMPILER ${PDF417_MINGW_PREFIX}-windres)
set(CMAKE_DLLTOOL ${PDF417_MINGW_PREFIX}-dlltool)

set(CMAKE_FIND_ROOT_PATH /usr/${PDF417_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes go into every binary, so that the DLL and the test
# programs need nothing but the system's own DLLs (kernel32, user32, gdi32, msvcrt).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static")

# How ctest and the tests run what this toolchain builds.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
