// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "output/output_records.h"
#include "platform/platform.h"
#include "render/render_driver.h"

namespace pdf417 {

bool CopyToClipboard(SymbolRecords& records, const Colors& colors) {
  const SymbolSettings& settings = records.settings;
  if (settings.imageWidth <= 0 || settings.imageHeight <= 0) return false;
  auto target = platform::CreateEnhancedMetafileTarget(settings.imageWidth, settings.imageHeight);
  if (!target) return false;
  records.state.target = &target->surface();
  records.state.originX = records.state.originY = 0;
  // The clipboard is opened only once the picture is complete, and not at all
  // for a message that does not fit.
  if (!RenderSymbol(records.settings, records.codewords, records.state, colors)) return false;
  return target->CopyToClipboard();
}

}  // namespace pdf417
