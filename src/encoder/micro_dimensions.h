// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>

namespace pdf417 {

// MicroPDF417 comes in fixed sizes only: 1 to 4 columns, each with its own
// row counts and error-correction codeword count, and for each size where
// the row address patterns of its first row start and in which cluster.
struct MicroSize {
  std::uint8_t columns;
  std::uint8_t rows;
  std::uint8_t ecCodewords;
  std::uint8_t leftRap;    // row address pattern of row 0, 1 ... 52
  std::uint8_t centreRap;  // 0 for one and two columns, which have none
  std::uint8_t rightRap;
  std::uint8_t cluster;    // of row 0: 0, 1, 2 for clusters 0, 3, 6

  constexpr int Codewords() const { return columns * rows; }
  constexpr int DataCodewords() const { return columns * rows - ecCodewords; }
};

constexpr int kMicroSizeCount = 34;
constexpr int kMicroMaxColumns = 4;
constexpr int kMicroMaxRows = 44;
constexpr int kMicroMaxDataCodewords = 126;
constexpr int kMicroMaxEcCodewords = 50;

// The sizes of ISO/IEC 24728 (its version characteristics and row address
// tables), ordered by columns, then rows.
extern const std::array<MicroSize, kMicroSizeCount> kMicroSizes;

// The size with `columns` and `rows`, or null when there is none.
const MicroSize* FindMicroSize(int columns, int rows);

// The smallest size that holds `dataCodewords` (data, pad and macro block):
// of the columns asked (1 ... 4), or of any (0), the one of least area at
// `rowHeightModules`; with `rows` > 0 exactly that row count. Null when none
// holds them.
const MicroSize* ChooseMicroSize(int dataCodewords, int columns, int rows, double rowHeightModules);

// Modules in a row of a MicroPDF417 symbol of `columns` columns: the row
// address patterns (10 each), the codewords (17 each) and the stop bar (1).
constexpr int MicroRowModules(int columns) { return 17 * columns + 10 * (columns >= 3 ? 3 : 2) + 1; }

}  // namespace pdf417
