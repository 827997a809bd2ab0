// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>

namespace pdf417 {

// The largest symbol: 30 columns by at most 90 rows, capped at 928 codewords.
constexpr int kMaxCodewords = 928;
constexpr int kMaxColumns = 30;
constexpr int kMaxRows = 90;
constexpr int kMinRows = 3;

// Modules in a row of `columns` data columns: the start pattern, the left
// row indicator, the data, then the right row indicator and the stop pattern
// (69 in all), or in the compact form only the terminator bar and the space
// after it (36). The one definition of a row's width.
constexpr int RowModules(int columns, bool compact) { return 17 * columns + (compact ? 36 : 69); }

// The encoder's product, in reading order: row 0 left to right, then row 1 ...
// Position 0 is the length descriptor, 1 the byte-compaction latch, then the
// data, the pad codewords (900) and the error-correction codewords. Only the
// first codewordCount entries belong to the symbol; each lies in 0 ... 928.
struct SymbolCodewords {
  std::array<std::uint16_t, kMaxCodewords> codewords{};
  std::int32_t codewordCount = 0;  // columnCount * rowCount
  std::int32_t columnCount = 0;    // data columns between the row indicators
  std::int32_t rowCount = 0;
};

}  // namespace pdf417
