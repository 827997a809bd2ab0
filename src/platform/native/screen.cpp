// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "platform/platform.h"

namespace pdf417::platform {

// The native build has no screen of its own; it assumes the one Windows
// reports for a standard display, so files match the DLL's byte for byte.
std::int32_t ScreenResolution() { return 96; }

}  // namespace pdf417::platform
