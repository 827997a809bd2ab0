// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "render/render_driver.h"

#include <gtest/gtest.h>

#include <limits>

#include "support/recording_surface.h"

namespace pdf417 {
namespace {

using testing::RecordingSurface;
using Call = RecordingSurface::Call;

// Checks the driver that sizes, centres and paints a whole symbol, and the size computation that
// stores its results in a RenderState. The first tests call the computation directly. The others
// go through a fixture holding default settings, and read both the state left behind by a render
// and the calls recorded on the surface.
TEST(ComputeModuleSize, AtSeveralResolutions) {
  struct Case { int dpi; float x, y; int module, row; };
  const Case cases[] = {
      {72, 0.07f, 3, 1, 5},   {96, 0.07f, 3, 2, 7},   {120, 0.07f, 3, 3, 9},
      {144, 0.07f, 3, 3, 11}, {300, 0.07f, 3, 8, 24}, {600, 0.07f, 3, 16, 49},
      {192, 0.07f, 3, 5, 15}, {96, 0.01f, 1, 1, 0},   {96, 0.01f, 3, 1, 1},
      {0, 0.07f, 3, 1, 0},
  };
  for (const Case& c : cases) {
    // A new state for every case keeps a module width from one case out of the next.
    RenderState state;
    ASSERT_TRUE(ComputeModuleSize(c.dpi, c.x, c.y, state));
    EXPECT_EQ(state.moduleWidth, c.module) << c.dpi << " dpi, x " << c.x << ", y " << c.y;
    EXPECT_EQ(state.rowHeight, c.row) << c.dpi << " dpi, x " << c.x << ", y " << c.y;
  }
}

TEST(ComputeModuleSize, ZeroXKeepsThePreviousModule) {
  RenderState state;
  ASSERT_TRUE(ComputeModuleSize(96, 0.0f, 3.0f, state));
  EXPECT_EQ(state.moduleWidth, 1);
  EXPECT_EQ(state.rowHeight, 0);
  // A zero width gives no module of its own: a fresh state ends up with 1, while a value already
  // there stays.
  state.moduleWidth = 5;
  ASSERT_TRUE(ComputeModuleSize(96, 0.0f, 3.0f, state));
  EXPECT_EQ(state.moduleWidth, 5);
}

TEST(ComputeModuleSize, BeyondThirtyTwoBitsIsRefused) {
  const float huge = 1e30f, inf = std::numeric_limits<float>::infinity();
  RenderState state;
  EXPECT_FALSE(ComputeModuleSize(96, huge, 3.0f, state));
  EXPECT_FALSE(ComputeModuleSize(96, 0.07f, huge, state)) << "row height";
  EXPECT_FALSE(ComputeModuleSize(96, inf, 3.0f, state));
  // 10 * 2147483647 / 2.54 is about 8.5 billion pixels, past the 32-bit range even though the
  // resolution itself fits.
  EXPECT_FALSE(ComputeModuleSize(2147483647, 10.0f, 3.0f, state));
}

// The default colours are discarded in favour of the fixture's own pair, background first.
struct DriverFixture : ::testing::Test {
  SymbolSettings settings;
  SymbolCodewords symbol;
  RenderState state;
  Colors colors{0x00FFFFFF, 0x00000000};
  DriverFixture() {
    Colors unused;
    SetDefault(settings, symbol, unused);
  }
  // Points the state at the given surface before each render, as tests use surfaces of their own.
  // The state lives on between renders in one test, so margins and sizes must be worked out afresh
  // each time.
  bool Render(RecordingSurface& surface) {
    state.target = &surface;
    return RenderSymbol(settings, symbol, state, colors);
  }
};

TEST_F(DriverFixture, CentresTheSymbol) {
  struct Case { int orientation, left, top; };
  // The symbol is 206 by 70 pixels. Upright, the margins are (500 - 206) / 2 = 147 and (300 - 70)
  // / 2 = 115; turned, the sides swap and give 215 and 47.
  for (const Case& c : {Case{0, 147, 115}, Case{1, 215, 47}, Case{2, 147, 115}, Case{3, 215, 47}}) {
    settings.orientation = c.orientation;
    RecordingSurface surface;
    ASSERT_TRUE(Render(surface));
    EXPECT_EQ(state.stackExtent, 70);
    EXPECT_EQ(state.leftMargin, c.left) << "orientation " << c.orientation;
    EXPECT_EQ(state.topMargin, c.top) << "orientation " << c.orientation;
  }
}

TEST_F(DriverFixture, SymbolLargerThanTheImageStartsAtTheEdge) {
  settings.imageWidth = 100;
  settings.imageHeight = 50;
  RecordingSurface surface;
  ASSERT_TRUE(Render(surface));
  // The free space would be 100 - 206 and 50 - 70, both negative, so the margins stop at 0.
  EXPECT_EQ(state.leftMargin, 0);
  EXPECT_EQ(state.topMargin, 0);
}

TEST_F(DriverFixture, OddFreeSpaceIsHalvedDownwards) {
  settings.imageWidth = 501;
  RecordingSurface surface;
  ASSERT_TRUE(Render(surface));
  // 501 - 206 = 295, and half of it is cut to 147.
  EXPECT_EQ(state.leftMargin, 147);
}

TEST_F(DriverFixture, BrushOrderAndFrameLast) {
  colors = {0x00112233, 0x00445566};
  settings.frameStyle = 2;
  RecordingSurface surface;
  ASSERT_TRUE(Render(surface));
  const auto& calls = surface.calls();
  ASSERT_EQ(calls[0].kind, Call::kCreateBrush);
  EXPECT_EQ(calls[0].color, 0x00445566u) << "bar brush first";
  EXPECT_EQ(calls[1].color, 0x00112233u);
  EXPECT_EQ(calls[calls.size() - 2].kind, Call::kDeleteBrush);
  EXPECT_EQ(calls[calls.size() - 2].brush, calls[0].brush) << "bar brush deleted first";
  EXPECT_EQ(calls.back().brush, calls[1].brush);
  EXPECT_EQ(calls[calls.size() - 3].kind, Call::kLineTo) << "the frame lies on top";
  EXPECT_EQ(surface.Lines().size(), 4u);
}

TEST_F(DriverFixture, ResolutionOfTheRowAxis) {
  // Orientations 1 and 3 run their rows down the image, so the vertical 192 dpi counts for them
  // and the horizontal 96 for the others.
  for (auto [orientation, module, row] : {std::tuple{0, 2, 7}, {1, 5, 15}, {2, 2, 7}, {3, 5, 15}}) {
    settings.orientation = orientation;
    RecordingSurface surface(96, 192);
    ASSERT_TRUE(Render(surface));
    EXPECT_EQ(state.moduleWidth, module) << orientation;
    EXPECT_EQ(state.rowHeight, row) << orientation;
  }
}

TEST_F(DriverFixture, ZeroRowHeightShowsOnlyTheBackground) {
  // At 96 dpi this is 0.38 pixel. A ratio of 1 cuts the row height to 0, so the stack has no
  // extent.
  settings.xDimension = 0.01f;
  settings.rowHeightRatio = 1.0f;
  RecordingSurface surface;
  ASSERT_TRUE(Render(surface));
  EXPECT_EQ(state.stackExtent, 0);
  for (const Rect& r : surface.Fills()) {
    // The background is the one fill allowed to have height.
    if (r != Rect{0, 0, 500, 300}) {
      EXPECT_EQ(r.top, r.bottom);
    }
  }
}

TEST_F(DriverFixture, FailureIssuesNoFillAndReleasesBrushes) {
  settings.ecParameter = 8;
  RecordingSurface surface;
  EXPECT_FALSE(Render(surface));
  EXPECT_TRUE(surface.Fills().empty());
  // Both brushes are made even on this failing path, so equal counts show that each early return
  // still has to release them.
  int created = 0, deleted = 0;
  for (const auto& call : surface.calls()) {
    created += call.kind == Call::kCreateBrush;
    deleted += call.kind == Call::kDeleteBrush;
  }
  EXPECT_EQ(created, 2);
  EXPECT_EQ(deleted, 2);
}

}  // namespace
}  // namespace pdf417
