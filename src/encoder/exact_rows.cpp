// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "encoder/exact_rows.h"

#include <algorithm>

#include "encoder/error_correction.h"

namespace pdf417 {

EncodeResult EncodeDataWithRows(const EncodeRequest& request, int rows, SymbolCodewords& symbol) {
  if (rows < kMinRows || rows > kMaxRows) return {EncodeStatus::kInvalidRequest};
  EncodeRequest fixed = request;
  fixed.minimumRows = rows;
  SymbolCodewords made;
  EncodeResult result = EncodeData(fixed, made);
  // Too many rows at the columns asked for, or columns chosen for the shape
  // alone: as many columns as it takes, and no more.
  const int total = result.dataCodewords + ErrorCorrectionCodewords(result.ecLevel);
  const int needed = std::max({request.columns, (total + rows - 1) / rows, 1});
  if (result.status == EncodeStatus::kOk && made.columnCount != needed && needed <= kMaxColumns) {
    fixed.columns = needed;
    result = EncodeData(fixed, made);
  }
  if (result.status == EncodeStatus::kOk && made.rowCount != rows) {
    result.status = EncodeStatus::kTooLong;
    result.maxDataCodewords = std::min(kMaxColumns * rows, kMaxCodewords) - ErrorCorrectionCodewords(result.ecLevel);
  }
  if (result.status == EncodeStatus::kOk) symbol = made;
  return result;
}

}  // namespace pdf417
