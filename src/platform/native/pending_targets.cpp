// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The clipboard of the native build: not yet available.
#include "platform/native/clipboard.h"

namespace pdf417::native {

bool OfferOnClipboard(platform::Bytes) { return false; }

}  // namespace pdf417::native
