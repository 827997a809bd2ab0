// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "platform/native/emf_file.h"

#include "platform/native/emf_recorder.h"
#include "platform/platform.h"
#include "render/render_driver.h"

namespace pdf417::native {

// Draws the symbol into an in-memory recorder and passes the finished bytes to ReplaceFile last,
// so a failed render or recording returns before the path is used.
bool SaveAsEmf(SymbolRecords& records, const Colors& colors, std::int32_t resolution,
               const char* path) {
  const SymbolSettings& settings = records.settings;
  if (path == nullptr || settings.imageWidth <= 0 || settings.imageHeight <= 0) return false;
  EmfRecorder recorder(settings.imageWidth, settings.imageHeight, resolution);
  records.state.target = &recorder;
  records.state.originX = records.state.originY = 0;
  if (!RenderSymbol(records.settings, records.codewords, records.state, colors)) return false;
  // A view into the recorder's own buffer, so the recorder must outlive the write.
  const platform::Bytes metafile = recorder.Finish();
  // Drawing calls report no errors; a recording that ran out of room shows only here.
  if (metafile.empty()) return false;
  return platform::ReplaceFile(path, {metafile});
}

}  // namespace pdf417::native
