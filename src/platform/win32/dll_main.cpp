// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The DLL's entry point. Nothing happens at load: the settings start zeroed,
// and hosts call PDF417SetDefault themselves.
#include "platform/win32/windows_api.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
