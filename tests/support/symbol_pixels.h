// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include "encoder/symbol_codewords.h"
#include "support/decode.h"

namespace pdf417::testing {

// The symbol's rows as plainly as they can be drawn (start, left row
// indicator, the codewords, right row indicator, stop), `module` pixels a
// module and `rowHeight` a row, with no quiet zone: a picture for the reader
// that needs nothing of the render stage.
GreyImage PaintSymbol(const SymbolCodewords& symbol, int ecLevel, int module = 2, int rowHeight = 6);

}  // namespace pdf417::testing
