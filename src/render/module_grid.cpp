// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "render/module_grid.h"

#include "render/patterns.h"

namespace pdf417 {
namespace {

// Appends patterns to a row, most significant bit first, a word at a time.
class RowWriter {
 public:
  explicit RowWriter(std::uint64_t* out) : out_(out) {}

  void Put(std::uint32_t pattern, int modules) {
    const int room = 64 - used_;
    if (modules < room) {
      word_ |= std::uint64_t{pattern} << (room - modules);
      used_ += modules;
      return;
    }
    const int spill = modules - room;
    *out_++ = word_ | std::uint64_t{pattern} >> spill;
    word_ = spill == 0 ? 0 : std::uint64_t{pattern} << (64 - spill);
    used_ = spill;
  }

  // The last, partly filled word, and zeros to the end of the row.
  void Finish(std::uint64_t* rowEnd) {
    if (out_ < rowEnd) *out_++ = word_;
    while (out_ < rowEnd) *out_++ = 0;
  }

 private:
  std::uint64_t* out_;
  std::uint64_t word_ = 0;
  int used_ = 0;
};

}  // namespace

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
