// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "render/patterns.h"

namespace pdf417 {

// With at most 90 rows, 30 columns and level 8, the term added to base stays below 30, so row 89
// gives at most 899, inside the 929-value pattern table.
int LeftRowIndicator(int row, int rows, int columns, int ecLevel) {
  const int base = 30 * (row / 3);
  switch (row % 3) {
    case 0: return base + (rows - 1) / 3;
    case 1: return base + 3 * ecLevel + (rows - 1) % 3;
    default: return base + (columns - 1);
  }
}

// The left side's three terms, each one row later in the cycle: for 10 rows at level 2, row 4
// gives 30 + 9 / 3 = 33 here but 36 on the left.
int RightRowIndicator(int row, int rows, int columns, int ecLevel) {
  const int base = 30 * (row / 3);
  switch (row % 3) {
    case 0: return base + (columns - 1);
    case 1: return base + (rows - 1) / 3;
    default: return base + 3 * ecLevel + (rows - 1) % 3;
  }
}

}  // namespace pdf417
