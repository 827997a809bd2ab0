// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "render/rectangle_path.h"

#include <gtest/gtest.h>

#include "support/recording_surface.h"

namespace pdf417 {
namespace {

using testing::RecordingSurface;
using Call = RecordingSurface::Call;

// Checks the order and the geometry of the calls that draw a symbol as filled rectangles. Each
// test hands an empty Drawn to the helper, which builds the grid, places it and draws, then reads
// the recorded calls next to one another.
struct Drawn {
  RecordingSurface surface;
  ModuleGrid grid;
  Placement placement;
};

// The result goes through a reference because ASSERT_TRUE can only be used in a function returning
// void.
void Draw(Drawn& d, int rowHeight, int frame, const Colors& colors) {
  SymbolCodewords symbol;
  symbol.rowCount = 10;
  symbol.columnCount = 2;
  symbol.codewordCount = 20;
  BuildModuleGrid(symbol, 3, false, d.grid);
  // The 103 modules of 2 pixels make a row of 206, so the margins are (500 - 206) / 2 = 147 and,
  // with rows of 7, (300 - 70) / 2 = 115.
  ASSERT_TRUE(PlaceSymbol(d.grid, 500, 300, 0, 2, rowHeight, d.placement));
  DrawSymbolRects(d.surface, d.grid, d.placement, colors, frame);
}

TEST(DrawSymbolRects, BackgroundFirstBrushesMadeAndDeletedFrameLast) {
  Drawn d;
  // The background colour is the first field, yet its brush is expected second.
  Draw(d, 7, 2, {0x00112233, 0x00445566});
  const auto& calls = d.surface.calls();
  ASSERT_EQ(calls[0].kind, Call::kCreateBrush);
  EXPECT_EQ(calls[0].color, 0x00445566u) << "bar brush first";
  EXPECT_EQ(calls[1].color, 0x00112233u);
  EXPECT_EQ(calls[2].kind, Call::kSelectBrush);
  EXPECT_EQ(calls[3].kind, Call::kFillRect);
  EXPECT_EQ(calls[3].rect, (Rect{0, 0, 500, 300})) << "the background over the whole image";
  EXPECT_EQ(calls[3].brush, calls[1].brush);
  EXPECT_EQ(calls[calls.size() - 2].brush, calls[0].brush) << "bar brush deleted first";
  EXPECT_EQ(calls.back().brush, calls[1].brush);
  EXPECT_EQ(calls[calls.size() - 3].kind, Call::kLineTo) << "the frame lies on top";
  EXPECT_EQ(d.surface.Lines().size(), 4u);
}

TEST(DrawSymbolRects, RowsStackFromTheMarginAndBarsFollowTheModules) {
  Drawn d;
  Draw(d, 7, 0, {kWhite, kBlack});
  const auto fills = d.surface.Fills();
  // The extra one is the background, which shifts the bars to start at index 1.
  ASSERT_EQ(fills.size(), 1u + 10 * (4 * 5 + 5)) << "four bars in each of five patterns, five in the stop";
  EXPECT_EQ(fills[1], (Rect{147, 115, 147 + 16, 122})) << "row 0's start bar, 8 modules";
  EXPECT_EQ(fills.back().top, 115 + 63) << "the last row ends at the far edge";
  EXPECT_EQ(fills.back().bottom, 115 + 70);
  EXPECT_EQ(fills.back().right, 147 + 206) << "the stop pattern's last bar ends the row";
}

TEST(DrawSymbolRects, ZeroRowHeightStillIssuesItsEmptyBars) {
  Drawn d;
  Draw(d, 0, 0, {kWhite, kBlack});
  const auto fills = d.surface.Fills();
  ASSERT_EQ(fills.size(), 1u + 10 * 25);
  for (std::size_t i = 1; i < fills.size(); ++i) EXPECT_EQ(fills[i].top, fills[i].bottom);
}

}  // namespace
}  // namespace pdf417
