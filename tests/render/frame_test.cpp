// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "render/frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/recording_surface.h"

namespace pdf417 {
namespace {

using testing::RecordingSurface;

// Checks the frame drawing by the text of the lines it sends to a recording surface, so end points
// and drawing order are both compared. The helper starts each drawing on a surface of its own, and
// the tests then pin the solid outline, the dash rhythm on tiny and normal images, and the largest
// int width.
std::vector<std::string> FrameLines(int width, int height, bool solid) {
  RecordingSurface surface;
  DrawFrame(surface, width, height, solid ? kSolidFrame : kDashedFrame);
  return surface.Lines();
}

using Lines = std::vector<std::string>;

TEST(DrawFrame, SolidIsFourLinesClockwise) {
  EXPECT_EQ(FrameLines(500, 300, true),
            (Lines{"0,0-500,0", "499,0-499,300", "500,299-0,299", "0,300-0,0"}));
}

// Dashes take every other whole quarter of four pixels: a width of 24 has 6, giving dashes at 0, 8
// and 16, the last stretched to pixel 23.
TEST(DrawFrame, DashedSmallImages) {
  struct Case { const char* name; int width, height; Lines lines; };
  const Case cases[] = {
      {"24 x 12: even quarter, sides start with a dash", 24, 12,
       {"0,0-4,0", "0,11-4,11", "8,0-12,0", "8,11-12,11", "16,0-23,0", "16,11-23,11",
        "0,0-0,4", "23,0-23,4", "0,8-0,11", "23,8-23,11"}},
      {"9 x 9: the single dash is not lengthened", 9, 9,
       {"0,0-4,0", "0,8-4,8", "0,0-0,4", "8,0-8,4"}},
      {"3 wide: no top dashes, sides start with a dash", 3, 9, {"0,0-0,4", "2,0-2,4"}},
      {"3 high: no side dashes", 9, 3, {"0,0-4,0", "0,2-4,2"}},
  };
  for (const Case& c : cases) EXPECT_EQ(FrameLines(c.width, c.height, false), c.lines) << c.name;
}

TEST(DrawFrame, DashedDefaultImage) {
  const Lines lines = FrameLines(500, 300, false);
  // Each dash is drawn on both opposite edges, hence the factor 2: 125 quarters give 63 dashes
  // across, and 75 starting with a gap give 37 down.
  ASSERT_EQ(lines.size(), 2u * 63 + 2u * 37);
  EXPECT_EQ(lines[0], "0,0-4,0");
  EXPECT_EQ(lines[2 * 61], "488,0-492,0");
  EXPECT_EQ(lines[2 * 62], "496,0-499,0") << "the last dash runs on to the last pixel";
  EXPECT_EQ(lines[2 * 63], "0,4-0,8") << "125 quarters: the sides start with a gap";
  EXPECT_EQ(lines[2 * 63 + 2 * 35], "0,284-0,288");
  EXPECT_EQ(lines.back(), "499,292-499,299");
}

TEST(DrawFrame, NearTheThirtyTwoBitLimit) {
  const Lines lines = FrameLines(2147483647, 1, true);
  EXPECT_EQ(lines[0], "0,0-2147483647,0");
  EXPECT_EQ(lines[1], "2147483646,0-2147483646,1");
}

}  // namespace
}  // namespace pdf417
