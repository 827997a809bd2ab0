# pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
# Cross-builds the 64-bit Windows DLL with Debian's MinGW-w64 (g++-mingw-w64-x86-64).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PDF417_MINGW_PREFIX x86_64-w64-mingw32 CACHE STRING "Target triplet of the MinGW-w64 tools")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
