// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include "platform/platform.h"

namespace pdf417::native {

// Puts an enhanced metafile on the desktop clipboard, replacing its whole
// content. False when there is no clipboard to open or ownership cannot be
// taken; the clipboard then keeps what it had.
bool OfferOnClipboard(platform::Bytes enhancedMetafile);

// For tests: the helper program to start instead of the one installed beside
// the library; null or empty goes back to that one.
void UseClipboardHelper(const char* path);

}  // namespace pdf417::native
