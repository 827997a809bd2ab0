// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "output/output_records.h"
#include "output/symbol_layout.h"
#include "platform/platform.h"

namespace pdf417 {

bool CopyToClipboard(SymbolRecords& records, const Colors& colors) {
  const SymbolSettings& settings = records.settings;
  if (settings.imageWidth <= 0 || settings.imageHeight <= 0) return false;
  auto target = platform::CreateEnhancedMetafileTarget(settings.imageWidth, settings.imageHeight);
  if (!target) return false;
  // The clipboard is opened only once the picture is complete, and not at all
  // for a message that does not fit.
  if (!DrawSymbolOn(records, colors, target->surface())) return false;
  return target->CopyToClipboard();
}

}  // namespace pdf417
