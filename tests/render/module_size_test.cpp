// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "render/module_size.h"

#include <gtest/gtest.h>

#include <limits>

namespace pdf417 {
namespace {

// Pins how resolution, module width and height ratio become whole pixels, through the overload
// that writes two integers. The expected values fit widths in centimetres, cut off rather than
// rounded. The later tests cover a zero width and results too large for 32 bits.
TEST(ComputeModuleSize, AtSeveralResolutions) {
  struct Case { int dpi; float x, y; int module, row; };
  // 0.07 at 96 dpi is 0.07 * 96 / 2.54 = 2.65 pixels, so the module is 2. The row comes from the
  // uncut width, 3 * 2.65 = 7.94, so 7 and not 6.
  const Case cases[] = {
      {72, 0.07f, 3, 1, 5},   {96, 0.07f, 3, 2, 7},   {120, 0.07f, 3, 3, 9},
      {144, 0.07f, 3, 3, 11}, {300, 0.07f, 3, 8, 24}, {600, 0.07f, 3, 16, 49},
      {192, 0.07f, 3, 5, 15}, {96, 0.01f, 1, 1, 0},   {96, 0.01f, 3, 1, 1},
      {0, 0.07f, 3, 1, 0},
  };
  for (const Case& c : cases) {
    std::int32_t module = 0, row = 0;
    ASSERT_TRUE(ComputeModuleSize(c.dpi, c.x, c.y, module, row));
    EXPECT_EQ(module, c.module) << c.dpi << " dpi, x " << c.x << ", y " << c.y;
    EXPECT_EQ(row, c.row) << c.dpi << " dpi, x " << c.x << ", y " << c.y;
  }
}

TEST(ComputeModuleSize, ZeroXKeepsThePreviousModule) {
  std::int32_t module = 0, row = 9;
  ASSERT_TRUE(ComputeModuleSize(96, 0.0f, 3.0f, module, row));
  EXPECT_EQ(module, 1);
  EXPECT_EQ(row, 0);
  module = 5;
  ASSERT_TRUE(ComputeModuleSize(96, 0.0f, 3.0f, module, row));
  EXPECT_EQ(module, 5);
}

TEST(ComputeModuleSize, BeyondThirtyTwoBitsIsRefused) {
  const float huge = 1e30f, inf = std::numeric_limits<float>::infinity();
  std::int32_t module = 3, row = 4;
  EXPECT_FALSE(ComputeModuleSize(96, huge, 3.0f, module, row));
  // The module alone would fit here, so the unchanged 3 below shows that nothing is stored until
  // both results fit.
  EXPECT_FALSE(ComputeModuleSize(96, 0.07f, huge, module, row)) << "row height";
  EXPECT_FALSE(ComputeModuleSize(96, inf, 3.0f, module, row));
  EXPECT_FALSE(ComputeModuleSize(2147483647, 10.0f, 3.0f, module, row));
  EXPECT_EQ(module, 3) << "left as it was";
  EXPECT_EQ(row, 4);
}

}  // namespace
}  // namespace pdf417
