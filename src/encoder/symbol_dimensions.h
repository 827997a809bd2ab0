// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include "encoder/encode_data.h"

namespace pdf417 {

// The level, columns and rows of a symbol that holds `dataCodewords` (the
// data and the macro control block, no length descriptor).
struct SymbolShape {
  int ecLevel = 0;
  int columns = 0;
  int rows = 0;
};

// The standard's recommended least level for so many data codewords; 5 above 320.
int RecommendedEcLevel(int dataCodewords);

// The layout for the request's level, or for the recommended one (lowered as
// far as needed when `lowerLevel`, else not at all). kTooLong when nothing
// fits, with result.ecLevel the last level tried and maxDataCodewords what
// that level holds at most (both with the descriptor). Checks no request
// field: the caller has.
EncodeResult ChooseLayout(const EncodeRequest& request, int dataCodewords, bool lowerLevel, SymbolShape& layout);

}  // namespace pdf417
