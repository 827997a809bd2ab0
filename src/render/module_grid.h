// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "encoder/symbol_codewords.h"

namespace pdf417 {

// The symbol as rows of modules, one bit a module, 1 a bar, 0 a space: the
// one representation between the codewords and every picture.
//
// Row 0 is the symbol's top row, in reading order. Within a row, module 0 is
// the leftmost (the first bar of the start pattern) and lies in the most
// significant bit of the row's first word: module j is bit 63 - j % 64 of
// word j / 64. A row is the start pattern (17 modules), the left row
// indicator (17), `columns` data codewords (17 each), then the right row
// indicator (17) and the stop pattern (18), or in the compact form only the
// terminator bar (1) and a space (1). Bits past rowModules are 0.
struct ModuleGrid {
  static constexpr int kMaxRowModules = RowModules(kMaxColumns, false);
  static constexpr int kWordsPerRow = (kMaxRowModules + 63) / 64;

  int rows = 0;
  int columns = 0;
  int rowModules = 0;
  std::array<std::uint64_t, kMaxRows * kWordsPerRow> words;  // rows * kWordsPerRow are set

  const std::uint64_t* Row(int row) const { return &words[static_cast<std::size_t>(row) * kWordsPerRow]; }
  bool Module(int row, int module) const { return (Row(row)[module / 64] >> (63 - module % 64) & 1) != 0; }
  // The first `modules` modules of each row as bytes, the leftmost in the
  // most significant bit and the rest of the last byte 0, `stride` bytes a
  // row (at least (modules + 7) / 8), into `out`.
  void CopyRows(int modules, std::size_t stride, std::uint8_t* out) const;
};

// Lays out the rows of an encoded symbol (1 ... 30 columns, at most 90 rows)
// whose row indicators carry `ecLevel` (0 ... 8).
void BuildModuleGrid(const SymbolCodewords& symbol, int ecLevel, bool compact, ModuleGrid& grid);

// Calls run(from, to) for each run of set bits [from, to) among the first
// `bits` bits of a row of words laid out as the grid's, left to right.
template <typename Run>
void ForEachBarRun(const std::uint64_t* words, int bits, Run run) {
  int from = -1;  // where the open run began
  for (int i = 0; 64 * i < bits; ++i) {
    const std::uint64_t word = words[i];
    const int base = 64 * i;
    // Bits of the word already read; each step skips to the next change.
    for (int used = 0; used < 64;) {
      const std::uint64_t rest = (from < 0 ? word : ~word) << used;
      if (rest == 0) break;
      used += std::countl_zero(rest);
      if (from < 0) {
        from = base + used;
        if (from >= bits) return;
      } else {
        run(from, std::min(base + used, bits));
        from = -1;
      }
    }
  }
  if (from >= 0) run(from, bits);
}

template <typename Run>
void ForEachBarRun(const ModuleGrid& grid, int row, Run run) {
  ForEachBarRun(grid.Row(row), grid.rowModules, run);
}

}  // namespace pdf417
