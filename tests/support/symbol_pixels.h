// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include "encoder/symbol_codewords.h"
#include "support/decode.h"

namespace pdf417::testing {

// The symbol drawn by the render stage (RenderPixels), black on white,
// upright, `module` pixels a module and `rowHeight` a row, in an image just
// large enough: a picture of the encoder's codewords for the reader.
GreyImage PaintSymbol(const SymbolCodewords& symbol, int ecLevel, int module = 2, int rowHeight = 6);

}  // namespace pdf417::testing
