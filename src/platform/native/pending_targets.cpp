// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// Metafile recorders and the clipboard of the native build: not yet available.
#include "platform/platform.h"

namespace pdf417::platform {

std::unique_ptr<MetafileTarget> CreateMetafileTarget(std::int32_t, std::int32_t, std::int32_t) {
  return nullptr;
}

std::unique_ptr<EnhancedMetafileTarget> CreateEnhancedMetafileTarget(std::int32_t, std::int32_t) {
  return nullptr;
}

}  // namespace pdf417::platform

#include "platform/native/clipboard.h"

namespace pdf417::native {

bool OfferOnClipboard(platform::Bytes) { return false; }

}  // namespace pdf417::native
