// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include "encoder/encode_data.h"

namespace pdf417 {

// EncodeData with exactly `rows` rows (3 ... 90; the request's minimumRows
// is not read): the columns asked for, or the fewest from there that hold
// the data in so many rows. kTooLong when no column count up to 30 does
// (result.maxDataCodewords is then what 30 columns of those rows hold).
EncodeResult EncodeDataWithRows(const EncodeRequest& request, int rows, SymbolCodewords& symbol);

}  // namespace pdf417
