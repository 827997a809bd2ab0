// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "render/patterns.h"

#include <utility>

namespace pdf417 {

RunLengths PatternToRunLengths(std::uint32_t pattern) {
  RunLengths runs;
  char* digits = runs.digits.data();
  int count = 0;
  std::uint32_t runBit = pattern & 1;
  int run = 0;
  // Read from the rightmost module, then reverse so the leftmost element leads.
  for (int bit = 0; bit < 17; ++bit) {
    if ((pattern >> bit & 1) == runBit) {
      ++run;
    } else {
      digits[count++] = static_cast<char>('0' + run);
      runBit ^= 1;
      run = 1;
    }
  }
  digits[count++] = static_cast<char>('0' + run);
  for (int j = 0; j < count / 2; ++j) std::swap(digits[j], digits[count - 1 - j]);
  digits[count] = '\0';
  return runs;
}

const PatternBars& CodewordBars(int row, int value) {
  if (value < 0 || value >= kCodewordValues) return kStartBars;
  return kClusterBars[row % 3][value];
}

int LeftRowIndicator(int row, const SymbolCodewords& symbol, int ecParameter) {
  const int base = 30 * (row / 3);
  const int r = symbol.rowCount, c = symbol.columnCount, level = ecParameter + 1;
  switch (row % 3) {
    case 0: return base + (r - 1) / 3;
    case 1: return base + 3 * level + (r - 1) % 3;
    default: return base + (c - 1);
  }
}

int RightRowIndicator(int row, const SymbolCodewords& symbol, int ecParameter) {
  const int base = 30 * (row / 3);
  const int r = symbol.rowCount, c = symbol.columnCount, level = ecParameter + 1;
  switch (row % 3) {
    case 0: return base + (c - 1);
    case 1: return base + (r - 1) / 3;
    default: return base + 3 * level + (r - 1) % 3;
  }
}

}  // namespace pdf417
