// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include "api/settings.h"
#include "encoder/symbol_codewords.h"
#include "render/render_state.h"

namespace pdf417 {

// The three records one process works on: the exports keep one instance for
// the life of the library; the tool and the tests make their own.
struct SymbolRecords {
  SymbolSettings settings;
  SymbolCodewords codewords;
  RenderState state;
};

// Each output call renders the current symbol and delivers it; false when the
// message does not fit, the image is empty or too large, or the file or the
// clipboard cannot be written. A file that is not written stays as it was.
// `resolution` is the dots per inch the picture is drawn at.
bool SaveAsBmp(SymbolRecords& records, const Colors& colors, std::int32_t resolution,
               const char* path);
bool SaveAsWmf(SymbolRecords& records, const Colors& colors, std::int32_t resolution,
               const char* path);
bool CopyToClipboard(SymbolRecords& records, const Colors& colors);

}  // namespace pdf417
