// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "output/output_records.h"
#include "output/symbol_layout.h"
#include "platform/platform.h"

namespace pdf417 {

// Draws the symbol into an enhanced metafile held by the recording and writes it out in one step
// at the end. ReplaceFile is reached only after the drawing succeeded and Finish returned bytes,
// so an earlier failure leaves the path untouched.
bool SaveAsEmf(SymbolRecords& records, const Colors& colors, std::int32_t resolution,
               const char* path) {
  const SymbolSettings& settings = records.settings;
  if (path == nullptr || settings.imageWidth <= 0 || settings.imageHeight <= 0) return false;
  auto target = platform::CreateEnhancedMetafileRecording(settings.imageWidth, settings.imageHeight, resolution);
  if (!target) return false;
  if (!DrawSymbolOn(records, colors, target->surface())) return false;
  const platform::Bytes metafile = target->Finish();
  if (metafile.empty()) return false;
  return platform::ReplaceFile(path, {metafile});
}

}  // namespace pdf417
