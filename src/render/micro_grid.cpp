// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "render/micro_grid.h"

#include "encoder/micro_dimensions.h"
#include "render/patterns.h"
#include "render/row_writer.h"

namespace pdf417 {

// The left and right row address patterns 1 ... 52 (ISO/IEC 24728, the row
// address pattern table).
constexpr std::array<std::uint16_t, kRowAddressPatterns> kSideRowAddressPatterns = {
    0x322, 0x3A2, 0x3B2, 0x332, 0x372, 0x37A, 0x33A, 0x3BA, 0x39A, 0x3DA, 0x3CA, 0x38A, 0x30A,
    0x31A, 0x312, 0x392, 0x3D2, 0x3D6, 0x3D4, 0x394, 0x3B4, 0x3A4, 0x3A6, 0x3AE, 0x3AC, 0x3A8,
    0x328, 0x32C, 0x32E, 0x326, 0x336, 0x3B6, 0x396, 0x316, 0x314, 0x334, 0x374, 0x364, 0x366,
    0x36E, 0x36C, 0x368, 0x348, 0x358, 0x35C, 0x35E, 0x34E, 0x34C, 0x344, 0x346, 0x342, 0x362,
};

// The centre row address patterns 1 ... 52 (ISO/IEC 24728, the same table).
constexpr std::array<std::uint16_t, kRowAddressPatterns> kCentreRowAddressPatterns = {
    0x2CE, 0x24E, 0x26E, 0x22E, 0x226, 0x236, 0x216, 0x212, 0x21A, 0x23A, 0x232, 0x222, 0x262,
    0x272, 0x27A, 0x2FA, 0x2F2, 0x2F6, 0x276, 0x274, 0x264, 0x266, 0x246, 0x242, 0x2C2, 0x2E2,
    0x2E6, 0x2E4, 0x2EC, 0x26C, 0x22C, 0x228, 0x268, 0x2E8, 0x2C8, 0x2CC, 0x2C4, 0x2C6, 0x286,
    0x28E, 0x28C, 0x29C, 0x298, 0x2B8, 0x2B0, 0x290, 0x2D0, 0x250, 0x258, 0x25C, 0x2DC, 0x2DE,
};

namespace {

// Pattern p (1 ... 52) moved on by `rows`.
constexpr int Advance(int p, int rows) { return (p - 1 + rows) % kRowAddressPatterns; }

}  // namespace

bool BuildMicroModuleGrid(const SymbolCodewords& symbol, ModuleGrid& grid) {
  const MicroSize* size = FindMicroSize(symbol.columnCount, symbol.rowCount);
  if (!size) return false;
  const int c = size->columns, r = size->rows;
  // The centre pattern follows this many codewords: one of three, two of four.
  const int centreAfter = c == 3 ? 1 : c == 4 ? 2 : -1;
  grid.rows = r;
  grid.columns = c;
  grid.rowModules = MicroRowModules(c);
  const std::uint16_t* next = symbol.codewords.data();
  for (int i = 0; i < r; ++i) {
    std::uint64_t* row = &grid.words[static_cast<std::size_t>(i) * ModuleGrid::kWordsPerRow];
    const auto& cluster = kClusterPatterns[static_cast<std::size_t>((size->cluster + i) % 3)];
    RowWriter out(row);
    out.Put(kSideRowAddressPatterns[static_cast<std::size_t>(Advance(size->leftRap, i))], kRowAddressModules);
    for (int column = 0; column < c; ++column) {
      if (column == centreAfter) {
        out.Put(kCentreRowAddressPatterns[static_cast<std::size_t>(Advance(size->centreRap, i))], kRowAddressModules);
      }
      out.Put(cluster[*next++], 17);
    }
    out.Put(kSideRowAddressPatterns[static_cast<std::size_t>(Advance(size->rightRap, i))], kRowAddressModules);
    out.Put(1, 1);  // the stop bar
    out.Finish(row + ModuleGrid::kWordsPerRow);
  }
  return true;
}

}  // namespace pdf417
