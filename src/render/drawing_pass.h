// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include "api/settings.h"
#include "encoder/symbol_codewords.h"
#include "render/render_state.h"

namespace pdf417 {

// One walk over every row of the symbol. The measure pass (state.measurePass)
// encodes the message and only moves the pens, leaving the row length in
// penAlong and the stack extent in penAcross; the draw pass fills the image
// with the background and paints every bar. Returns false from the measure
// pass when the message does not fit or the symbol's geometry leaves the
// 32-bit coordinate range; nothing is then painted.
bool DrawSymbol(SymbolSettings& settings, SymbolCodewords& symbol, RenderState& state);

}  // namespace pdf417
