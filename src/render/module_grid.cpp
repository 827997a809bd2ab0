// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "render/module_grid.h"

#include "render/patterns.h"
#include "render/row_writer.h"

namespace pdf417 {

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

}  // namespace pdf417
