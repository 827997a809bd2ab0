// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "encoder/symbol_dimensions.h"

#include <algorithm>
#include <cmath>

#include "encoder/error_correction.h"
#include "encoder/symbol_codewords.h"

namespace pdf417 {
namespace {

// The most rows that c columns allow: 90, or fewer where 90 rows would pass
// 928 codewords.
constexpr int MaxRows(int c) { return std::min(kMaxRows, kMaxCodewords / c); }

// The rows of a symbol of c columns that holds `total` codewords, or 0 when
// none does.
int RowsFor(int total, int c, int minimumRows) {
  const int rows = std::max({(total + c - 1) / c, kMinRows, minimumRows});
  return rows <= MaxRows(c) ? rows : 0;
}

// How far the symbol's shape is from twice as wide as high, in either direction.
double ShapeError(int c, int rows, double rowHeight) {
  // The full form's width whatever the form, as the column choice has always been.
  const double width = RowModules(c, false), height = rows * rowHeight;
  return std::abs(std::log(width / (2.0 * height)));
}

// Columns and rows for `total` codewords; false when none fit.
bool ChooseDimensions(const EncodeRequest& request, int total, SymbolShape& layout) {
  if (request.columns > 0) {
    // As the exports do: the first column count from the one asked for
    // whose symbol holds everything, never a narrower one.
    for (int c = request.columns; c <= kMaxColumns; ++c) {
      if (const int rows = RowsFor(total, c, request.minimumRows)) {
        layout.columns = c;
        layout.rows = rows;
        return true;
      }
    }
    return false;
  }
  double best = 0;
  for (int c = 1; c <= kMaxColumns; ++c) {
    const int rows = RowsFor(total, c, request.minimumRows);
    if (!rows) continue;
    const double error = ShapeError(c, rows, request.rowHeightModules);
    if (layout.columns == 0 || error < best) {
      best = error;
      layout.columns = c;
      layout.rows = rows;
    }
  }
  return layout.columns != 0;
}

// The most codewords any allowed column count holds.
int Capacity(const EncodeRequest& request) {
  int most = 0;
  for (int c = std::max(1, request.columns); c <= kMaxColumns; ++c) {
    if (MaxRows(c) >= request.minimumRows) most = std::max(most, c * MaxRows(c));
  }
  return most;
}

}  // namespace

int RecommendedEcLevel(int dataCodewords) {
  if (dataCodewords <= 40) return 2;
  if (dataCodewords <= 160) return 3;
  if (dataCodewords <= 320) return 4;
  return 5;
}

EncodeResult ChooseLayout(const EncodeRequest& request, int dataCodewords, bool lowerLevel, SymbolShape& layout) {
  EncodeResult result;
  result.dataCodewords = dataCodewords + 1;
  const int first = request.ecLevel >= 0 ? request.ecLevel : RecommendedEcLevel(dataCodewords);
  const int last = request.ecLevel < 0 && lowerLevel ? 0 : first;
  for (int level = first; level >= last; --level) {
    result.ecLevel = level;
    result.maxDataCodewords = std::max(0, Capacity(request) - ErrorCorrectionCodewords(level));
    SymbolShape candidate;
    candidate.ecLevel = level;
    if (ChooseDimensions(request, result.dataCodewords + ErrorCorrectionCodewords(level), candidate)) {
      layout = candidate;
      return result;
    }
  }
  result.status = EncodeStatus::kTooLong;
  return result;
}

}  // namespace pdf417
