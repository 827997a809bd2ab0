// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include "api/settings.h"
#include "encoder/symbol_codewords.h"
#include "render/render_state.h"

namespace pdf417 {

// Module width and row height in pixels from the X dimension (cm), the row
// height ratio and the resolution (dpi) along the rows. The row height comes
// from the physical size, not from the rounded module width. False when
// either leaves the 32-bit range.
bool ComputeModuleSize(std::int32_t resolution, float xDimension, float rowHeightRatio,
                       RenderState& state);

// Paints the current symbol, centred, with its frame, on state.target, which
// the output call has set together with the origin. Encodes the message on the
// way. False, with nothing but possibly brushes issued, when the message does
// not fit or the geometry leaves the 32-bit range.
bool RenderSymbol(SymbolSettings& settings, SymbolCodewords& symbol, RenderState& state,
                  const Colors& colors);

}  // namespace pdf417
