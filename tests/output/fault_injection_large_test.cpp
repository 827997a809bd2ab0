// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The largest bitmaps that a host may ask for: 200 MB and 612 MB files, each
// written whole in about a second, so they run with the rest; the label
// "large" lets a small machine leave them out.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "api/settings.h"
#include "output/output_records.h"
#include "support/decode.h"

namespace {

class LargeBitmap : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(LargeBitmap, IsWrittenWhole) {
  const std::int32_t side = GetParam();
  pdf417::testing::TempDir dir;
  auto records = std::make_unique<pdf417::SymbolRecords>();
  pdf417::Colors colors;
  pdf417::SetDefault(records->settings, records->codewords, colors);
  pdf417::SetInfo2(records->settings, 10, 2, 0, 1);
  pdf417::SetSize(records->settings, side, side);
  const std::string target = dir.File("large.bmp");
  ASSERT_TRUE(pdf417::SaveAsBmp(*records, colors, 96, target.c_str()));

  // The headers, then the length they promise; the rows in between are the
  // raster's, which its own tests check.
  std::vector<std::uint8_t> h(62);
  std::ifstream(target, std::ios::binary).read(reinterpret_cast<char*>(h.data()), 62);
  auto u32 = [&h](std::size_t at) {
    return static_cast<std::uint64_t>(h[at] | h[at + 1] << 8 | h[at + 2] << 16) | std::uint64_t{h[at + 3]} << 24;
  };
  struct stat info {};
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  const std::uint64_t rows = (static_cast<std::uint64_t>(side) + 31) / 32 * 4 * static_cast<std::uint64_t>(side);
  EXPECT_EQ(static_cast<std::uint64_t>(info.st_size), 62 + rows);
  EXPECT_EQ(h[0], 'B');
  EXPECT_EQ(u32(2), static_cast<std::uint64_t>(info.st_size));
  EXPECT_EQ(u32(10), 62u);
  EXPECT_EQ(u32(18), static_cast<std::uint64_t>(side));
  EXPECT_EQ(u32(22), static_cast<std::uint64_t>(side));
  EXPECT_EQ(u32(34), rows);
}

INSTANTIATE_TEST_SUITE_P(Sides, LargeBitmap, ::testing::Values(40000, 70000));

}  // namespace
