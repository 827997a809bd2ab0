// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "output/output_records.h"
#include "output/symbol_layout.h"
#include "platform/platform.h"

namespace pdf417::testing {

// The enhanced metafile the exports put on the clipboard, as a file and at a
// chosen resolution: their drawing (DrawSymbolOn, as CopyToClipboard draws)
// recorded by the platform's EMF recorder (as the C API's EMF is). The
// exports write no EMF file of their own; the tests, the output table and
// the benchmarks need their metafile's bytes without a display. False where
// CopyToClipboard would fail before the clipboard, or when the file cannot
// be written, which then stays as it was.
inline bool SaveExportsEmf(SymbolRecords& records, const Colors& colors, std::int32_t resolution,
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

}  // namespace pdf417::testing
