// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "render/painter.h"

#include <gtest/gtest.h>

#include "render/patterns.h"
#include "support/recording_surface.h"

namespace pdf417 {
namespace {

using testing::RecordingSurface;

// Checks the painter that walks along a row with a pen held in the render state, filling bars and
// stepping over spaces. The fixture supplies a 500 by 300 image, a recording surface as the target
// and a module of one pixel; tests override what they need before painting. The last test holds
// the batched bar tables to the same rectangles and pen travel as the width strings.
struct PainterFixture : ::testing::Test {
  SymbolSettings settings;
  RecordingSurface surface;
  RenderState state;
  PainterFixture() {
    settings.imageWidth = 500;
    settings.imageHeight = 300;
    state.target = &surface;
    state.moduleWidth = 1;
  }
};

// The widths add up to 17, which is where the pen stops, although the last element is a space and
// leaves no fill. Only the four bars reach the surface.
TEST_F(PainterFixture, StartPatternWithModuleOne) {
  PaintPattern(settings, state, "bwbwbwbw", "81111113", 0, 0);
  EXPECT_EQ(state.penAlong, 17);
  std::vector<std::int32_t> lefts, widths;
  for (const Rect& r : surface.Fills()) {
    lefts.push_back(r.left);
    widths.push_back(r.right - r.left);
  }
  EXPECT_EQ(lefts, (std::vector<std::int32_t>{0, 9, 11, 13}));
  EXPECT_EQ(widths, (std::vector<std::int32_t>{8, 1, 1, 1}));
}

TEST_F(PainterFixture, MeasurePassOnlyMovesThePen) {
  state.measurePass = true;
  state.moduleWidth = 3;
  PaintPattern(settings, state, "bwbwbwbwb", "711311121", 0, 0);
  EXPECT_EQ(state.penAlong, 18 * 3);
  EXPECT_TRUE(surface.calls().empty());
}

TEST_F(PainterFixture, EmptyColourStringPaintsNothing) {
  PaintPattern(settings, state, "", "81111113", 0, 0);
  EXPECT_EQ(state.penAlong, 0);
  EXPECT_TRUE(surface.calls().empty());
}

// The first bar of row 0 (8 modules) of r = 10 rows, in every orientation.
TEST_F(PainterFixture, FirstBarInEveryOrientation) {
  // The two offsets passed below are measured from opposite edges of the stack: upright, the bar
  // starts at 30 + 0 and ends at 30 + 70 - 63 = 37, one row high. Turned by half, the same offsets
  // give 93 to 100.
  const int lm = 40, tm = 30, m = 2, h = 7, r = 10, iw = 500, ih = 300;
  struct Case { int orientation; Rect expected; };
  const Case cases[] = {
      {0, {lm, tm, lm + 8 * m, tm + h}},
      {1, {lm, ih - tm - 8 * m, lm + h, ih - tm}},
      {2, {iw - lm - 8 * m, tm + (r - 1) * h, iw - lm, tm + r * h}},
      {3, {lm + (r - 1) * h, tm, lm + r * h, tm + 8 * m}},
  };
  for (const Case& c : cases) {
    RecordingSurface fresh;
    state.target = &fresh;
    settings.orientation = c.orientation;
    state.leftMargin = lm;
    state.topMargin = tm;
    state.moduleWidth = m;
    state.stackExtent = r * h;
    // The pen starts at the margin of the axis the row runs along: left for orientations 0 and 2,
    // top for 1 and 3.
    state.penAlong = c.orientation % 2 == 0 ? lm : tm;
    PaintElement(settings, state, 8 * m, 0, -(r - 1) * h, true);
    ASSERT_EQ(fresh.Fills().size(), 1u);
    EXPECT_EQ(fresh.Fills()[0], c.expected) << "orientation " << c.orientation;
  }
}

// Laid out from their bars, every table entry and the start pattern paint
// what their width strings paint, in every orientation.
TEST_F(PainterFixture, BarsPaintAsTheirWidthStrings) {
  state.moduleWidth = 3;
  state.stackExtent = 70;
  state.leftMargin = 11;
  state.topMargin = 5;
  std::vector<std::pair<std::uint32_t, PatternBars>> patterns{{kStartPattern, kStartBars}};
  for (int table = 0; table < 3; ++table) {
    for (int value = 0; value < kCodewordValues; ++value) {
      patterns.emplace_back(kClusterPatterns[table][value], kClusterBars[table][value]);
    }
  }
  for (int orientation = 0; orientation < 4; ++orientation) {
    settings.orientation = orientation;
    for (const auto& [pattern, bars] : patterns) {
      RecordingSurface fromWord, fromString;
      state.penAlong = 20;
      state.target = &fromWord;
      BarBatch batch;
      // Offsets 14 and -21 in a stack of 70 leave a band 35 pixels high. The bars are gathered in
      // the batch, so it must be filled before the recorded rectangles are compared.
      PaintBars(settings, state, bars, 14, -21, batch);
      FillBatch(state, batch);
      const std::int32_t wordPen = state.penAlong;
      // Both ways of painting move the same pen, so it goes back to 20 for the second one.
      state.penAlong = 20;
      state.target = &fromString;
      PaintPattern(settings, state, kCodewordColors, PatternToRunLengths(pattern).c_str(), 14, -21);
      ASSERT_EQ(fromWord.Fills(), fromString.Fills()) << std::hex << pattern << " orientation " << orientation;
      ASSERT_EQ(wordPen, state.penAlong);
    }
  }
}

}  // namespace
}  // namespace pdf417
