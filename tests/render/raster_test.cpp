// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "render/raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render/rectangle_path.h"

namespace pdf417 {
namespace {

// A picture of one bool a pixel, painted by the rectangle path's calls as a
// device context would: fills clipped to the image, lines without their end
// point in the default pen's bit.
class PixelModel final : public Surface {
 public:
  // The size is widened before multiplying so that the product is not formed in int. All pixels
  // start as 0.
  PixelModel(int width, int height, bool penBit)
      : width_(width), height_(height), penBit_(penBit), pixels_(static_cast<std::size_t>(width) * height) {}

  // A brush id is the index of its colour. Deleting a brush leaves the list alone, so ids stay
  // valid and are not reused.
  BrushId CreateSolidBrush(ColorRef color) override {
    colors_.push_back(color);
    return static_cast<BrushId>(colors_.size() - 1);
  }
  void SelectBrush(BrushId) override {}
  void DeleteBrush(BrushId) override {}
  // The brush comes with the call, which is why selecting one can do nothing. Any colour other
  // than 0 paints a 1 bit.
  void FillRect(const Rect& r, BrushId brush) override { Paint(r.left, r.top, r.right, r.bottom, colors_[brush] != 0); }
  void MoveTo(std::int32_t x, std::int32_t y) override { x_ = x, y_ = y; }
  // The end point is left out in both directions: from x = 0 to 5 paints 0 to 4, and from 5 to 0
  // paints 5 down to 1. The additions are made in 64 bits so they cannot overflow at the largest
  // coordinate. Lines that are slanted or of no length paint nothing, but the position still
  // moves.
  void LineTo(std::int32_t x, std::int32_t y) override {
    if (y == y_ && x != x_) Paint(x > x_ ? x_ : std::int64_t{x} + 1, y_, x > x_ ? x : std::int64_t{x_} + 1, std::int64_t{y_} + 1, penBit_);
    if (x == x_ && y != y_) Paint(x_, y > y_ ? y_ : std::int64_t{y} + 1, std::int64_t{x_} + 1, y > y_ ? y : std::int64_t{y_} + 1, penBit_);
    x_ = x, y_ = y;
  }
  std::int32_t Resolution(Axis) const override { return 96; }

  bool Pixel(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }

 private:
  // Right and bottom are exclusive. Clipping the loop bounds first keeps every index inside the
  // picture, and an empty or fully outside rectangle runs no iteration.
  void Paint(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom, bool bit) {
    for (std::int64_t y = std::max<std::int64_t>(top, 0); y < std::min<std::int64_t>(bottom, height_); ++y) {
      for (std::int64_t x = std::max<std::int64_t>(left, 0); x < std::min<std::int64_t>(right, width_); ++x) {
        pixels_[static_cast<std::size_t>(y * width_ + x)] = bit;
      }
    }
  }

  int width_, height_;
  bool penBit_;
  std::vector<bool> pixels_;
  std::vector<ColorRef> colors_;
  std::int32_t x_ = 0, y_ = 0;
};

struct RasterCase {
  const char* name;
  int orientation, width, height, moduleWidth, rowHeight, frame;
  bool barBit, backgroundBit;
  int rows = 9, columns = 3;
  bool compact = false;
  int rowAlignBits = 32;  // a DIB's rows; 8 for rows of whole bytes, as PNG keeps them
};

class RasterAgreesWithTheRectangles : public ::testing::TestWithParam<RasterCase> {};

TEST_P(RasterAgreesWithTheRectangles, PixelForPixel) {
  const RasterCase& c = GetParam();
  SymbolCodewords symbol;
  symbol.rowCount = c.rows;
  symbol.columnCount = c.columns;
  symbol.codewordCount = c.rows * c.columns;
  for (int i = 0; i < symbol.codewordCount; ++i) symbol.codewords[i] = static_cast<std::uint16_t>((i * 211 + 5) % 929);
  ModuleGrid grid;
  BuildModuleGrid(symbol, 2, c.compact, grid);
  Placement placement;
  ASSERT_TRUE(PlaceSymbol(grid, c.width, c.height, c.orientation, c.moduleWidth, c.rowHeight, placement));

  PixelModel model(c.width, c.height, false);
  const Colors colors{c.backgroundBit ? kWhite : kBlack, c.barBit ? kWhite : kBlack};
  DrawSymbolRects(model, grid, placement, colors, c.frame);

  // Bottom-up, as a DIB keeps its rows, with a guard byte after each row's
  // padding that must stay untouched.
  const auto align = static_cast<std::size_t>(c.rowAlignBits);
  const std::size_t rowBytes = (static_cast<std::size_t>(c.width) + align - 1) / align * (align / 8);
  const std::size_t stride = rowBytes + 1;
  std::vector<std::uint8_t> block(stride * static_cast<std::size_t>(c.height), 0xA5);
  const PixelRows rows{block.data() + (c.height - 1) * stride, -static_cast<std::ptrdiff_t>(stride), c.width,
                       c.height, rowBytes, false};
  RasterizeSymbol(grid, placement, {c.barBit, c.backgroundBit, false}, c.frame, rows);

  for (int y = 0; y < c.height; ++y) {
    const std::uint8_t* row = rows.top + y * rows.step;
    for (int x = 0; x < c.width; ++x) {
      ASSERT_EQ((row[x / 8] >> (7 - x % 8) & 1) != 0, model.Pixel(x, y)) << "pixel " << x << ", " << y;
    }
    for (std::size_t bit = static_cast<std::size_t>(c.width); bit < 8 * rowBytes; ++bit) {
      ASSERT_EQ(row[bit / 8] >> (7 - bit % 8) & 1, 0) << "padding bit " << bit << " of row " << y;
    }
    ASSERT_EQ(row[rowBytes], 0xA5) << "past the row, row " << y;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RasterAgreesWithTheRectangles,
    ::testing::Values(
        RasterCase{"upright", 0, 200, 60, 1, 3, 0, false, true},
        RasterCase{"turnedCcw", 1, 60, 200, 1, 3, 0, false, true},
        RasterCase{"upsideDown", 2, 200, 60, 1, 3, 0, false, true},
        RasterCase{"turnedCw", 3, 60, 200, 1, 3, 0, false, true},
        RasterCase{"modulesOfEveryTableWidth", 0, 1500, 40, 7, 2, 2, false, true},
        RasterCase{"modulesOfEightTurned", 3, 100, 1400, 8, 5, 1, false, true},
        RasterCase{"wideModulesPaintRuns", 0, 2000, 50, 11, 4, 1, false, true},
        RasterCase{"wideModulesTurned", 1, 120, 2000, 13, 9, 2, false, true},
        RasterCase{"wideCellsTurned", 3, 300, 300, 2, 12, 0, false, true},
        RasterCase{"clippedRightAndBottom", 0, 101, 17, 2, 3, 2, false, true},
        RasterCase{"clippedLeftWhenUpsideDown", 2, 97, 13, 3, 2, 1, false, true},
        RasterCase{"clippedTopWhenTurnedCcw", 1, 21, 90, 2, 2, 0, false, true},
        RasterCase{"clippedWideModules", 2, 300, 30, 12, 5, 0, false, true},
        RasterCase{"inverse", 0, 300, 80, 2, 7, 2, true, false},
        RasterCase{"inverseTurned", 1, 80, 300, 2, 7, 1, true, false},
        RasterCase{"barsLikeTheBackground", 0, 300, 80, 2, 7, 1, true, true},
        RasterCase{"allBlack", 3, 80, 300, 2, 7, 2, false, false},
        RasterCase{"zeroRowHeight", 0, 300, 80, 2, 0, 0, false, true},
        RasterCase{"zeroRowHeightTurned", 1, 80, 300, 2, 0, 1, false, true},
        RasterCase{"onePixel", 0, 1, 1, 1, 1, 1, false, true},
        RasterCase{"compact", 0, 200, 80, 1, 3, 0, false, true, 9, 3, true},
        RasterCase{"manyRowsTurned", 3, 400, 300, 1, 3, 0, false, true, 90, 4},
        RasterCase{"widestUpsideDown", 2, 700, 20, 1, 2, 0, false, true, 6, 30},
        // Turned rows of every kind of cell: one pixel, a table's width on a
        // word boundary, an image of whole words, cut off on the right; a
        // symbol of more than 32 rows, rows of whole bytes.
        RasterCase{"turnedRowsOnePixelHigh", 3, 40, 300, 2, 1, 0, false, true},
        RasterCase{"turnedRowsOfEightOnAWordBoundary", 1, 200, 200, 1, 8, 0, false, true},
        RasterCase{"turnedRowsOfSixInTwoWholeWords", 3, 128, 300, 2, 6, 1, true, false},
        RasterCase{"turnedClippedRight", 3, 40, 300, 2, 7, 0, false, true},
        RasterCase{"turnedWideCellsClippedRight", 1, 50, 300, 1, 11, 0, false, true},
        RasterCase{"turnedFortyRows", 1, 200, 300, 2, 3, 0, false, true, 40, 3},
        RasterCase{"turnedRowsOfSevenBytes", 3, 49, 200, 2, 3, 0, false, true, 9, 3, false, 8},
        RasterCase{"turnedRowsOfThirteenBytes", 1, 100, 200, 2, 5, 2, false, true, 9, 3, false, 8},
        // A word of cells exactly, whose last byte's spill lies past it, and
        // rows too wide to be built whole, which get their quiet zone first.
        RasterCase{"turnedSixtyFourRows", 3, 300, 300, 1, 3, 0, false, true, 64, 3},
        RasterCase{"turnedInARowOfOver256Bytes", 1, 2100, 200, 2, 5, 1, false, true}),
    [](const ::testing::TestParamInfo<RasterCase>& row) { return std::string(row.param.name); });

TEST(RasterizeSymbol, FreshZeroedRowsNeedNoBackgroundOfZero) {
  SymbolCodewords symbol;
  symbol.rowCount = 3;
  symbol.columnCount = 1;
  symbol.codewordCount = 3;
  ModuleGrid grid;
  BuildModuleGrid(symbol, 0, false, grid);
  Placement placement;
  ASSERT_TRUE(PlaceSymbol(grid, 64, 20, 0, 1, 2, placement));
  // Eight bytes hold exactly 64 pixels, so there is no padding. The rows must start as zeros
  // because the call below passes true as its last field.
  std::vector<std::uint8_t> rows(8 * 20, 0);
  RasterizeSymbol(grid, placement, {true, false, true}, 0, {rows.data(), 8, 64, 20, 8, true});
  // 86 modules in 64 pixels from x = 0: the first 64 of each of the 6 rows.
  EXPECT_EQ(rows[7 * 8], 0xFF) << "the start pattern's first 8 modules";
  // Three rows of 2 pixels are 6 high, so the top margin is (20 - 6) / 2 = 7 and the symbol covers
  // rows 7 to 12.
  EXPECT_EQ(rows[0], 0) << "above the symbol";
  EXPECT_EQ(rows[13 * 8], 0) << "below it";
}

}  // namespace
}  // namespace pdf417
