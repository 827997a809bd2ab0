// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "base/rect.h"
#include "render/module_grid.h"

namespace pdf417 {

// Whether the rows of a symbol at `orientation` run along the image's x axis.
constexpr bool RowsRunAlongX(int orientation) { return orientation % 2 == 0; }

// The device width and height of `along` pixels along the rows and `across`
// pixels across them at `orientation`.
struct DeviceSize {
  std::int64_t width = 0, height = 0;
};
constexpr DeviceSize TurnedSize(int orientation, std::int64_t along, std::int64_t across) {
  return RowsRunAlongX(orientation) ? DeviceSize{along, across} : DeviceSize{across, along};
}

// Where the module grid goes in the image, in device pixels: the only code
// that knows the orientation. "Along" is the direction in which the symbol's
// rows run, "across" the one in which they stack. Orientation 0 is upright,
// 1 turned 90 degrees counter-clockwise, 2 turned 180, 3 turned 90 clockwise.
struct Placement {
  std::int32_t imageWidth = 0, imageHeight = 0;
  int orientation = 0;
  int rows = 0, rowModules = 0;
  std::int32_t moduleWidth = 1;  // pixels along a row per module
  std::int32_t rowHeight = 0;    // pixels across per row
  // The symbol's offset from the image's left and top edge as the rows stand
  // before turning: along the rows and across them, centred, never negative.
  std::int32_t alongMargin = 0, acrossMargin = 0;
  std::int32_t rowLength = 0;    // rowModules * moduleWidth
  std::int32_t stackExtent = 0;  // rows * rowHeight

  // Turns runs of modules of one row into device rectangles.
  class RowFrame {
   public:
    Rect Run(int from, int to) const {
      const std::int32_t a = start_ + step_ * from, b = start_ + step_ * to;
      const std::int32_t low = step_ > 0 ? a : b, high = step_ > 0 ? b : a;
      return alongX_ ? Rect{low, across0_, high, across1_} : Rect{across0_, low, across1_, high};
    }

   private:
    friend struct Placement;
    bool alongX_ = true;
    std::int32_t start_ = 0, step_ = 1;  // where module 0 begins along the row, and its signed width
    std::int32_t across0_ = 0, across1_ = 0;
  };

  bool RowsAlongX() const { return RowsRunAlongX(orientation); }
  RowFrame Row(int row) const;
};

// Centres a symbol of the grid's size in the image. False when a coordinate
// of the picture could leave the 32-bit range; nothing may be drawn then.
bool PlaceSymbol(const ModuleGrid& grid, std::int32_t imageWidth, std::int32_t imageHeight,
                 int orientation, std::int32_t moduleWidth, std::int32_t rowHeight,
                 Placement& placement);

// The grid as a raster sees it: device rows from the top, each a row of
// cells from the left, turned or mirrored as the orientation needs. Device
// row k covers pixel rows y0 + k * cellHeight ... + cellHeight, and its cell
// q pixels x0 + q * cellWidth ... + cellWidth; bits are laid out as the
// grid's (the first cell in the most significant bit of the row's first word).
// Upright symbols use the grid's own rows; the others are turned into
// `turned`.
struct DeviceGrid {
  static constexpr int kTurnedWords =
      std::max(kMaxRows * ModuleGrid::kWordsPerRow, ModuleGrid::kMaxRowModules * ((kMaxRows + 63) / 64));

  int rowCount = 0;
  int cellsPerRow = 0;
  int wordsPerRow = 0;
  std::int64_t x0 = 0, y0 = 0;
  std::int32_t cellWidth = 0, cellHeight = 0;
  const std::uint64_t* words = nullptr;
  std::array<std::uint64_t, kTurnedWords> turned;

  const std::uint64_t* Row(int k) const { return words + static_cast<std::size_t>(k) * wordsPerRow; }
};

void TurnGrid(const ModuleGrid& grid, const Placement& placement, DeviceGrid& device);

}  // namespace pdf417
