// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "render/module_grid.h"

#include "render/patterns.h"
#include "render/row_writer.h"

namespace pdf417 {

// Turns codewords into rows of packed bits, then hands such rows out as bytes. BuildModuleGrid
// fills the words and dimensions that CopyRows reads; the words start uninitialised, so a grid
// must be built before it is copied.
void BuildModuleGrid(const SymbolCodewords& symbol, int ecLevel, bool compact, ModuleGrid& grid) {
  const int r = symbol.rowCount, c = symbol.columnCount;
  grid.rows = r;
  grid.columns = c;
  grid.rowModules = RowModules(c, compact);
  const std::uint16_t* next = symbol.codewords.data();
  for (int i = 0; i < r; ++i) {
    std::uint64_t* row = &grid.words[static_cast<std::size_t>(i) * ModuleGrid::kWordsPerRow];
    RowWriter out(row);
    out.Put(kStartPattern, 17);
    out.Put(CodewordPattern(i, LeftRowIndicator(i, r, c, ecLevel)), 17);
    // `next` runs on from row to row, so the codewords must hold at least r * c values in reading
    // order.
    for (int column = 0; column < c; ++column) out.Put(CodewordPattern(i, *next++), 17);
    if (compact) {
      out.Put(kCompactStopPattern, kCompactStopModules);
    } else {
      out.Put(CodewordPattern(i, RightRowIndicator(i, r, c, ecLevel)), 17);
      out.Put(kStopPattern, kStopModules);
    }
    out.Finish(row + ModuleGrid::kWordsPerRow);
  }
}

void ModuleGrid::CopyRows(int modules, std::size_t stride, std::uint8_t* out) const {
  const std::size_t bytes = (static_cast<std::size_t>(modules) + 7) / 8;
  for (int r = 0; r < rows; ++r, out += stride) {
    const std::uint64_t* row = Row(r);
    // Shifting, rather than copying memory, keeps the leftmost module first on either byte order:
    // byte 9 is word 1 shifted right by 48.
    for (std::size_t i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(row[i / 8] >> (56 - 8 * (i % 8)));
    // Clears modules past the count: for 20, the mask 0xF0 keeps four bits of byte 2. A multiple
    // of 8 would give mask 0 and wipe a full byte, hence the test.
    if (modules % 8 != 0) out[bytes - 1] &= static_cast<std::uint8_t>(0xFF00u >> (modules % 8));
  }
}

}  // namespace pdf417
