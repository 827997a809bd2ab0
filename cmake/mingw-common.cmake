# pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
# What both MinGW-w64 toolchains share; each sets CMAKE_SYSTEM_PROCESSOR and
# PDF417_MINGW_PREFIX first.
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
