// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

// The Windows headers, included once for the whole layer, without the macros
// that would rename this library's own functions.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

// <windows.h> maps ReplaceFile to ReplaceFileA; ours is pdf417::platform::ReplaceFile.
#undef ReplaceFile
