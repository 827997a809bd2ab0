// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "render/drawing_pass.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "render/patterns.h"
#include "support/recording_surface.h"

namespace pdf417 {
namespace {

using testing::RecordingSurface;

// Each test gets a fresh fixture whose default symbol is ready to measure at two pixels a module
// and seven a row. A draw depends on the measure before it, which encodes the message into
// `symbol` and leaves the extents in `state`.
struct PassFixture : ::testing::Test {
  SymbolSettings settings;
  SymbolCodewords symbol;
  RecordingSurface surface;
  RenderState state;

  PassFixture() {
    Colors colors;
    SetDefault(settings, symbol, colors);
    state.target = &surface;
    state.moduleWidth = 2;
    state.rowHeight = 7;
  }

  // Leaves `measurePass` set, so a test that goes on to draw must clear it. The fatal assertion
  // only leaves this helper; the calling test runs on after a failure.
  void Measure() {
    state.measurePass = true;
    ASSERT_TRUE(DrawSymbol(settings, symbol, state));
  }
};

TEST_F(PassFixture, MeasurePassLeavesTheExtents) {
  // At two pixels a module, 206 is 103 modules: start, two indicators and two data columns of 17
  // each, then a stop of 18. The compact row is 70 modules. Ten rows of seven pixels make 70
  // across both times, so a second measure starts afresh rather than adding to the first.
  for (auto [compact, rowLength] : {std::pair{0u, 206}, {1u, 140}}) {
    settings.compactForm = compact;
    Measure();
    EXPECT_EQ(state.penAcross, 70);
    EXPECT_EQ(state.penAlong, rowLength) << "compact " << compact;
  }
  EXPECT_TRUE(surface.calls().empty()) << "the measure pass paints nothing";
}

TEST_F(PassFixture, DrawPassFillsTheBackgroundFirstAndDoesNotEncode) {
  Measure();
  state.measurePass = false;
  // These margins centre the symbol on the 500 by 300 surface: (500 - 206) / 2 = 147 and (300 -
  // 70) / 2 = 115.
  state.leftMargin = 147;
  state.topMargin = 115;
  state.stackExtent = 70;
  settings.columns = 5;  // an encoding now would change the symbol
  SetMessage(settings, "another message entirely");
  ASSERT_TRUE(DrawSymbol(settings, symbol, state));
  ASSERT_GE(surface.calls().size(), 2u);
  EXPECT_EQ(surface.calls()[0].kind, RecordingSurface::Call::kSelectBrush);
  EXPECT_EQ(surface.Fills()[0], (Rect{0, 0, 500, 300}));
  EXPECT_EQ(symbol.columnCount, 2);
  EXPECT_EQ(settings.columns, 5);
}

TEST_F(PassFixture, MessageThatDoesNotFitPaintsNothing) {
  // Error correction level 8 alone takes 512 codewords, while two columns of at most 90 rows hold
  // 180.
  settings.ecParameter = 8;
  state.measurePass = true;
  EXPECT_FALSE(DrawSymbol(settings, symbol, state));
  EXPECT_TRUE(surface.calls().empty());
}

TEST_F(PassFixture, GeometryBeyondThirtyTwoBitsIsRefused) {
  state.moduleWidth = 20'000'000;  // 103 modules of it exceed 2^31
  state.measurePass = true;
  EXPECT_FALSE(DrawSymbol(settings, symbol, state));
}

// Reads the bars of each row back into 17-module pattern words (module width 1,
// orientation 0) and checks them against the codewords and the tables.
TEST_F(PassFixture, RowsShowTheirCodewordsFromTheirCluster) {
  settings.columns = 3;
  SetMessage(settings, "rows of three columns each");
  state.moduleWidth = 1;
  Measure();
  ASSERT_EQ(symbol.columnCount, 3);
  const int rowLength = state.penAlong;
  state.measurePass = false;
  state.stackExtent = state.penAcross;
  ASSERT_TRUE(DrawSymbol(settings, symbol, state));

  std::map<int, std::vector<bool>> rows;  // by top edge
  for (const Rect& bar : surface.Fills()) {
    if (bar.right - bar.left == 500) continue;  // the background
    auto& modules = rows[bar.top];
    // Modules start out false, and later bars of the same row leave the bits already set.
    modules.resize(rowLength);
    for (int x = bar.left; x < bar.right; ++x) modules[x] = true;
  }
  ASSERT_EQ(static_cast<int>(rows.size()), symbol.rowCount);
  int row = 0;
  for (const auto& [top, modules] : rows) {
    std::vector<std::uint32_t> words;
    // A row of 120 modules gives seven words; the last holds only 17 of the stop pattern's 18
    // modules and is not compared.
    for (int start = 0; start + 17 <= rowLength; start += 17) {
      std::uint32_t word = 0;
      // The leftmost module ends up in the highest bit, as in the pattern tables.
      for (int m = 0; m < 17; ++m) word = word << 1 | modules[start + m];
      words.push_back(word);
    }
    ASSERT_EQ(words[0], kStartPattern);
    EXPECT_EQ(words[1], kClusterPatterns[row % 3][LeftRowIndicator(row, symbol, 2)]);
    // Codewords lie row by row: row 2, column 1 is codeword 7 and shows in word 3, after the start
    // pattern and left indicator.
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(words[2 + c], kClusterPatterns[row % 3][symbol.codewords[3 * row + c]]) << row << "/" << c;
    }
    EXPECT_EQ(words[5], kClusterPatterns[row % 3][RightRowIndicator(row, symbol, 2)]);
    ++row;
  }
}

TEST_F(PassFixture, RowOffsets) {
  Measure();
  state.measurePass = false;
  state.stackExtent = 70;
  ASSERT_TRUE(DrawSymbol(settings, symbol, state));
  // Fill 0 is the background, so bars begin at 1. The tenth row starts at 9 * 7 = 63.
  const auto fills = surface.Fills();
  EXPECT_EQ(fills[1].top, 0) << "row 0 starts at the stack's near edge";
  EXPECT_EQ(fills[1].bottom, 7);
  EXPECT_EQ(fills.back().top, 63) << "the last row ends at the far edge";
  EXPECT_EQ(fills.back().bottom, 70);
}

}  // namespace
}  // namespace pdf417
