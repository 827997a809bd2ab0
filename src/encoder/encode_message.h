// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include "base/symbol_settings.h"
#include "encoder/symbol_codewords.h"

namespace pdf417 {

// Byte-compacts the settings' message into `symbol`: dimensions, length
// descriptor, latch, data, pad and error-correction codewords. Writes the
// column count it settles on back into settings.columns and the dimensions
// into `symbol`, also when the message does not fit. Returns false when it
// does not fit (more than 928 codewords); the codewords are then untouched.
bool EncodeMessage(SymbolSettings& settings, SymbolCodewords& symbol);

}  // namespace pdf417
