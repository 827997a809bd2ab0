// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "render/placement.h"

#include <gtest/gtest.h>

#include <vector>

namespace pdf417 {
namespace {

ModuleGrid Grid(int rows, int columns) {
  SymbolCodewords symbol;
  symbol.rowCount = rows;
  symbol.columnCount = columns;
  symbol.codewordCount = rows * columns;
  ModuleGrid grid;
  BuildModuleGrid(symbol, 2, false, grid);
  return grid;
}

// The first bar of row 0 (the start pattern's 8 modules) of 10 rows, in
// every orientation, with the along and across margins 40 and 30 (the
// default symbol's rows are 103 modules of 2 pixels, 7 pixels high).
TEST(Placement, FirstBarInEveryOrientation) {
  const ModuleGrid grid = Grid(10, 2);
  const int m = 2, h = 7, r = 10;
  struct Case { int orientation, width, height; Rect expected; };
  // Along 206 + 2 * 40 and across 70 + 2 * 30 pixels.
  const Case cases[] = {
      {0, 286, 130, {40, 30, 40 + 8 * m, 30 + h}},
      {1, 130, 286, {30, 286 - 40 - 8 * m, 30 + h, 286 - 40}},
      {2, 286, 130, {286 - 40 - 8 * m, 30 + (r - 1) * h, 286 - 40, 30 + r * h}},
      {3, 130, 286, {30 + (r - 1) * h, 40, 30 + r * h, 40 + 8 * m}},
  };
  for (const Case& c : cases) {
    Placement p;
    ASSERT_TRUE(PlaceSymbol(grid, c.width, c.height, c.orientation, m, h, p));
    EXPECT_EQ(p.alongMargin, 40);
    EXPECT_EQ(p.acrossMargin, 30);
    EXPECT_EQ(p.Row(0).Run(0, 8), c.expected) << "orientation " << c.orientation;
  }
}

TEST(Placement, CentresAndClampsTheMargins) {
  const ModuleGrid grid = Grid(10, 2);  // 206 x 70 pixels at 2 and 7
  struct Case { const char* name; int orientation, width, height, along, across; };
  const Case cases[] = {
      {"default image", 0, 500, 300, 147, 115},
      {"turned", 1, 500, 300, 47, 215},
      {"odd free space halved downwards", 0, 501, 301, 147, 115},
      {"larger than the image starts at the edge", 2, 100, 50, 0, 0},
  };
  for (const Case& c : cases) {
    Placement p;
    ASSERT_TRUE(PlaceSymbol(grid, c.width, c.height, c.orientation, 2, 7, p)) << c.name;
    EXPECT_EQ(p.alongMargin, c.along) << c.name;
    EXPECT_EQ(p.acrossMargin, c.across) << c.name;
    EXPECT_EQ(p.rowLength, 206) << c.name;
    EXPECT_EQ(p.stackExtent, 70) << c.name;
  }
}

TEST(Placement, GeometryBeyondThirtyTwoBitsIsRefused) {
  const ModuleGrid grid = Grid(10, 2);
  Placement p;
  EXPECT_FALSE(PlaceSymbol(grid, 500, 300, 0, 20'000'000, 7, p)) << "103 modules of it pass 2^31";
  EXPECT_FALSE(PlaceSymbol(grid, 500, 300, 0, 2, 200'000'000, p)) << "10 rows of it";
  EXPECT_TRUE(PlaceSymbol(grid, 500, 300, 0, 10'000'000, 7, p));
}

// The raster's view of the grid: each device cell is the module the
// rectangle path puts at the same place, and the cells past the last are 0.
// Up to 32, 16 and 8 symbol rows share a transpose between words of
// modules; more than 64 span two words of cells.
TEST(TurnGrid, CellsAreTheModulesTheRectanglesCover) {
  for (const int rows : {3, 8, 9, 16, 17, 32, 33, 64, 70, 90}) {
    SymbolCodewords symbol;
    symbol.rowCount = rows;
    symbol.columnCount = 4;
    symbol.codewordCount = 4 * rows;
    for (int i = 0; i < symbol.codewordCount; ++i) symbol.codewords[i] = static_cast<std::uint16_t>(i * 37 % 929);
    ModuleGrid grid;
    BuildModuleGrid(symbol, 3, false, grid);
    for (int orientation = 0; orientation < 4; ++orientation) {
      Placement p;
      ASSERT_TRUE(PlaceSymbol(grid, 700, 700, orientation, 1, 1, p));
      DeviceGrid device;
      TurnGrid(grid, p, device);
      ASSERT_EQ(device.cellWidth, 1);
      for (int row = 0; row < grid.rows; ++row) {
        for (int module = 0; module < grid.rowModules; ++module) {
          const Rect r = p.Row(row).Run(module, module + 1);
          const std::int64_t k = r.top - device.y0, q = r.left - device.x0;
          ASSERT_TRUE(k >= 0 && k < device.rowCount && q >= 0 && q < device.cellsPerRow);
          const bool cell = (device.Row(static_cast<int>(k))[q / 64] >> (63 - q % 64) & 1) != 0;
          ASSERT_EQ(cell, grid.Module(row, module)) << rows << " rows, orientation " << orientation << ", row "
                                                     << row << ", module " << module;
        }
      }
      for (int k = 0; k < device.rowCount; ++k) {
        for (int q = device.cellsPerRow; q < 64 * device.wordsPerRow; ++q) {
          ASSERT_EQ(device.Row(k)[q / 64] >> (63 - q % 64) & 1, 0u)
              << rows << " rows, orientation " << orientation << ", device row " << k << ", cell " << q;
        }
      }
    }
  }
}

}  // namespace
}  // namespace pdf417
