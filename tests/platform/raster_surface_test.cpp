// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "platform/native/raster_surface.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace pdf417::native {
namespace {

// Renders the picture as text, top row first: '#' for 0 (black), '.' for 1.
std::string Picture(const RasterSurface& raster, int width, int height) {
  // Each row ends in a newline, so an expected picture can be written as one string literal per
  // row.
  std::string text;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) text += raster.Pixel(x, y) ? '.' : '#';
    text += '\n';
  }
  return text;
}

// The expected values follow from plain distance to the two corners of the colour cube: white is
// nearer when the three channels add up to more than 382.5. Grey 0x80 gives 384 and is white, 0x7F
// gives 381 and is black. Green alone gives 255 and is black, although a weighting by brightness
// would make it white.
TEST(RasterSurface, ColourBecomesTheNearerOfBlackAndWhite) {
  // A ColorRef holds red in its low byte, so 0x0000FF is red and 0xFF0000 is blue.
  struct Case { const char* name; ColorRef color; bool white; };
  const Case cases[] = {
      {"white", 0xFFFFFF, true},  {"black", 0x000000, false}, {"grey 0x80", 0x808080, true},
      {"grey 0x7F", 0x7F7F7F, false}, {"red", 0x0000FF, false}, {"green", 0x00FF00, false},
      {"blue", 0xFF0000, false},  {"yellow", 0x00FFFF, true}, {"cyan", 0xFFFF00, true},
      {"magenta", 0xFF00FF, true},
  };
  for (const Case& c : cases) {
    auto raster = RasterSurface::Create(1, 1, 96);
    const BrushId brush = raster->CreateSolidBrush(c.color);
    raster->FillRect({0, 0, 1, 1}, brush);
    EXPECT_EQ(raster->Pixel(0, 0), c.white) << c.name;
  }
}

TEST(RasterSurface, FillsAreHalfOpenAndClipped) {
  auto raster = RasterSurface::Create(12, 4, 96);
  const BrushId white = raster->CreateSolidBrush(kWhite), black = raster->CreateSolidBrush(kBlack);
  // Reaches past all four edges, so each side has to be clipped before memory is written.
  raster->FillRect({-5, -5, 100, 100}, white);
  // The right and bottom edges are left out: this paints columns 1 to 10 and rows 1 to 2.
  raster->FillRect({1, 1, 11, 3}, black);  // spans three bytes' worth of bits
  raster->FillRect({20, 0, 30, 4}, black);  // wholly outside
  EXPECT_EQ(Picture(*raster, 12, 4),
            "............\n"
            ".##########.\n"
            ".##########.\n"
            "............\n");
}

TEST(RasterSurface, LinesLeaveOutTheirEndPoint) {
  auto raster = RasterSurface::Create(6, 4, 96);
  // The lines are expected in black, so the ground is made white first to let them show.
  raster->FillRect({0, 0, 6, 4}, raster->CreateSolidBrush(kWhite));
  raster->MoveTo(0, 0);
  raster->LineTo(3, 0);   // rightwards: 0, 1, 2
  raster->MoveTo(5, 3);
  raster->LineTo(2, 3);   // leftwards: 5, 4, 3
  raster->MoveTo(5, 0);
  raster->LineTo(5, 2);   // downwards: rows 0, 1
  EXPECT_EQ(Picture(*raster, 6, 4),
            "###..#\n"
            ".....#\n"
            "......\n"
            "...###\n");
}

TEST(RasterSurface, RowsAreStoredBottomUpWithZeroPadding) {
  // A row of 33 pixels needs 33 bits and is padded to a multiple of 32, giving 64 bits or 8 bytes.
  // Two rows take 16 bytes, after the 48 bytes that precede the pixels.
  auto raster = RasterSurface::Create(33, 2, 96);
  ASSERT_EQ(raster->stride(), 8u);
  ASSERT_EQ(raster->blockSize(), 48u + 16u);
  raster->FillRect({0, 0, 33, 1}, raster->CreateSolidBrush(kWhite));  // the top row only
  // The first stored row is the picture's lowest, y = 1, which was not painted and so is still 0.
  // The top row follows one stride later.
  const std::uint8_t* bottom = raster->block() + 48;
  const std::uint8_t* top = bottom + 8;
  EXPECT_EQ(bottom[0], 0x00);
  EXPECT_EQ(top[0], 0xFF);
  EXPECT_EQ(top[4], 0x80) << "pixel 32 is the top bit of byte 4";
  EXPECT_EQ(top[5], 0x00) << "padding stays 0";
}

TEST(RasterSurface, ReportsItsResolution) {
  auto raster = RasterSurface::Create(1, 1, 600);
  EXPECT_EQ(raster->Resolution(Axis::kX), 600);
  EXPECT_EQ(raster->Resolution(Axis::kY), 600);
}

// Fills in any order, alone or a row at a time, overlapping, clipped, over rows
// that differ: the raster ends as a plain pixel-by-pixel model does.
TEST(RasterSurface, AgreesWithAPixelModel) {
  // A width of 77 is 9 whole bytes and 5 bits, so the right edge falls inside a byte and next to
  // padding.
  constexpr int kWidth = 77, kHeight = 23;
  // The fixed seed repeats the same rectangles in each run, so a failing round can be run again.
  std::mt19937 random(417);
  // Gives -10 to size + 9, for example -10 to 86 for the width, so that some rectangles start
  // outside the raster.
  auto coordinate = [&](int size) { return static_cast<std::int32_t>(random() % (size + 20)) - 10; };
  for (int round = 0; round < 200; ++round) {
    auto raster = RasterSurface::Create(kWidth, kHeight, 96);
    const BrushId brushes[] = {raster->CreateSolidBrush(kWhite), raster->CreateSolidBrush(kBlack)};
    std::vector<char> model(kWidth * kHeight, 0);  // calloc'd: black
    // The reference: clips to the raster and sets one char per pixel. An empty rectangle leaves
    // both loops without a step.
    auto paint = [&](const Rect& r, bool white) {
      for (int y = std::max(r.top, 0); y < std::min(r.bottom, kHeight); ++y) {
        for (int x = std::max(r.left, 0); x < std::min(r.right, kWidth); ++x) model[y * kWidth + x] = white;
      }
    };
    for (int step = 0; step < 12; ++step) {
      const bool white = random() % 2 == 0;
      std::vector<Rect> rects;
      const int count = 1 + static_cast<int>(random() % 12);
      const int shape = static_cast<int>(random() % 3);  // a row across, a row down, or loose
      const std::int32_t top = coordinate(kHeight), bottom = top + static_cast<std::int32_t>(random() % 9);
      const std::int32_t left = coordinate(kWidth), right = left + static_cast<std::int32_t>(random() % 9);
      for (int i = 0; i < count; ++i) {
        Rect r{coordinate(kWidth), coordinate(kHeight), 0, 0};
        // Widths and heights run from 0 to 11, so empty rectangles are tried as well.
        r.right = r.left + static_cast<std::int32_t>(random() % 12);
        r.bottom = r.top + static_cast<std::int32_t>(random() % 12);
        // Shape 0 gives the batch one shared top and bottom, shape 1 one shared left and right,
        // and shape 2 keeps the loose values.
        if (shape == 0) r.top = top, r.bottom = bottom;
        if (shape == 1) r.left = left, r.right = right;
        rects.push_back(r);
        paint(r, white);
      }
      // A batch has a single colour, so the order in which its overlapping rectangles are painted
      // cannot change the outcome, and both routes must match the same model.
      if (random() % 2 == 0) {
        raster->FillRects(rects, brushes[white ? 0 : 1]);
      } else {
        for (const Rect& r : rects) raster->FillRect(r, brushes[white ? 0 : 1]);
      }
    }
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        ASSERT_EQ(raster->Pixel(x, y), model[y * kWidth + x] != 0) << "round " << round << " at " << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace pdf417::native
