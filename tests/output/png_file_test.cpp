// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The PNG writer read back by libpng, which checks every chunk's CRC and the
// stream's Adler-32, and the deflate seam on known values.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "output/deflate.h"
#include "output/png_file.h"
#include "support/decode.h"

namespace pdf417 {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct PngCase {
  const char* name;
  std::int32_t width, height;
  std::size_t rowBytes;  // padding past the picture's bytes must not reach the file
};

// Rows that repeat in runs of three, as a symbol's rows do, with the first
// row of each run different from the run above it; padding bytes are 0xEE.
Bytes Pixels(const PngCase& c) {
  Bytes rows(c.rowBytes * static_cast<std::size_t>(c.height), 0xEE);
  const std::size_t used = (static_cast<std::size_t>(c.width) + 7) / 8;
  for (std::int32_t y = 0; y < c.height; ++y) {
    for (std::size_t i = 0; i < used; ++i) {
      auto value = static_cast<std::uint8_t>((y / 3 * 37 + i * 11) * 0x9D);
      if (i + 1 == used && c.width % 8 != 0) value &= static_cast<std::uint8_t>(0xFF << (8 - c.width % 8));
      rows[static_cast<std::size_t>(y) * c.rowBytes + i] = value;
    }
  }
  return rows;
}

class PngFileTest : public ::testing::TestWithParam<PngCase> {};

TEST_P(PngFileTest, LibpngReadsTheSamePixels) {
  const PngCase& c = GetParam();
  const Bytes rows = Pixels(c);
  Bytes png{1, 2, 3};  // replaced, not appended to
  ASSERT_TRUE(EncodePng(c.width, c.height, rows, c.rowBytes, {0x000000, 0xFFFFFF}, 96, png));
  const auto image = testing::ReadPng(png);
  ASSERT_TRUE(image) << "libpng refuses the file";
  ASSERT_EQ(image->width, c.width);
  ASSERT_EQ(image->height, c.height);
  for (std::int32_t y = 0; y < c.height; ++y) {
    for (std::int32_t x = 0; x < c.width; ++x) {
      const bool bit = (rows[static_cast<std::size_t>(y) * c.rowBytes + static_cast<std::size_t>(x / 8)] >> (7 - x % 8) & 1) != 0;
      ASSERT_EQ(image->pixels[static_cast<std::size_t>(y * c.width + x)], bit ? 255 : 0) << "x " << x << ", y " << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pictures, PngFileTest,
                         ::testing::Values(PngCase{"one_pixel", 1, 1, 1}, PngCase{"odd_width_padded_rows", 13, 10, 4},
                                           PngCase{"whole_bytes", 64, 9, 8},
                                           PngCase{"rows_wider_than_a_deflate_window", 300000, 7, 37504}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(PngFile, RefusesRowsThatDoNotHoldThePicture) {
  const Bytes rows(8, 0);
  Bytes png{1};
  EXPECT_FALSE(EncodePng(17, 2, rows, 2, {0, 0xFFFFFF}, 96, png)) << "rows narrower than the width";
  EXPECT_FALSE(EncodePng(8, 9, rows, 1, {0, 0xFFFFFF}, 96, png)) << "fewer bytes than the rows";
  EXPECT_FALSE(EncodePng(0, 1, rows, 1, {0, 0xFFFFFF}, 96, png)) << "no width";
  EXPECT_TRUE(png.empty());
}

TEST(Deflate, Crc32OfTheCheckStringInOneGoAndInParts) {
  const std::string check = "123456789";  // the CRC-32 check value of ISO 3309
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(check.data()), check.size());
  EXPECT_EQ(Crc32(0, bytes), 0xCBF43926u);
  EXPECT_EQ(Crc32(Crc32(0, bytes.first(4)), bytes.subspan(4)), 0xCBF43926u);
}

TEST(Deflate, AppendsAStreamThatZlibInflates) {
  Bytes in(100000);
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<std::uint8_t>(i * i >> 7);
  Bytes out{'k', 'e', 'p', 't'};
  ASSERT_TRUE(ZlibCompress(in, out));
  ASSERT_GT(out.size(), 4u);
  EXPECT_EQ(std::string(out.begin(), out.begin() + 4), "kept");
  Bytes back(in.size() + 1);
  uLongf size = back.size();
  ASSERT_EQ(uncompress(back.data(), &size, out.data() + 4, out.size() - 4), Z_OK);
  back.resize(size);
  EXPECT_EQ(back, in);
}

}  // namespace
}  // namespace pdf417
