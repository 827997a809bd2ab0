// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "output/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "api/settings.h"
#include "output/output_records.h"
#include "output/symbol_layout.h"
#include "support/exports_emf.h"

namespace pdf417 {
namespace {

// Checks the in-memory renderers against the files the exports write. Each parameterised case
// saves one symbol as BMP, WMF and EMF in a temporary folder, describes the same geometry in a
// SymbolPicture and compares what RenderPicture returns with the files read back. RenderPixels is
// then held against the BMP bit by bit, so the BMP has to be the last format rendered into the
// shared buffer. A second test covers input that must be refused.
std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct PictureCase {
  const char* name;
  int orientation, frame, width, height;
  bool compact;
  Colors colors;
};

// The picture the C API asks for from the same codewords and geometry as the
// exports' records: the same bytes, but that the BMP's colour table carries
// the colours themselves.
class PictureLikeTheExports : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PictureLikeTheExports, SameBytes) {
  const PictureCase& c = GetParam();
  const auto dir = std::filesystem::temp_directory_path() / ("pdf417-picture-" + std::string(c.name));
  std::filesystem::create_directories(dir);
  SymbolRecords records;
  Colors unused;
  SetDefault(records.settings, records.codewords, unused);
  SetMessage(records.settings, "the same picture through every path");
  SetInfo2(records.settings, 4, 3, c.orientation, c.frame);
  SetInfo1(records.settings, 3, 0.07, 3.0, c.compact ? 1 : 0);
  SetSize(records.settings, c.width, c.height);
  SymbolRecords again = records;
  ASSERT_TRUE(SaveAsBmp(records, c.colors, 96, (dir / "x.bmp").c_str()));
  ASSERT_TRUE(SaveAsWmf(again, c.colors, 96, (dir / "x.wmf").c_str()));
  SymbolRecords third = records;
  ASSERT_TRUE(testing::SaveExportsEmf(third, c.colors, 96, (dir / "x.emf").c_str()));

  SymbolPicture picture;
  // Before SaveAsBmp only SetDefault was given these codewords, and that was before the message
  // was set, so they can be borrowed only after the export. The picture holds a pointer, so
  // records must outlive it.
  picture.codewords = &records.codewords;
  picture.ecLevel = 4;
  picture.compact = c.compact;
  picture.imageWidth = c.width;
  picture.imageHeight = c.height;
  picture.moduleWidth = 2;
  picture.rowHeight = 7;
  picture.orientation = c.orientation;
  picture.frameStyle = c.frame;
  picture.colors = c.colors;
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(RenderPicture(picture, PictureFormat::kWmf, bytes));
  EXPECT_EQ(bytes, ReadFile(dir / "x.wmf"));
  ASSERT_TRUE(RenderPicture(picture, PictureFormat::kEmf, bytes));
  EXPECT_EQ(bytes, ReadFile(dir / "x.emf"));
  ASSERT_TRUE(RenderPicture(picture, PictureFormat::kBmp, bytes));
  const std::vector<std::uint8_t> exported = ReadFile(dir / "x.bmp");
  // The sizes must agree first, because std::equal below is given no end for the exported bytes
  // and would run past a shorter file.
  ASSERT_EQ(bytes.size(), exported.size());
  // The same headers and bits; the colour table is the colours themselves
  // (the bar colour first), which for black on white is the exports' own.
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 54, exported.begin()));
  // A BMP colour entry is stored as blue, green, red and zero, so blue is expected in bits 16 to
  // 23 of the colour value.
  const std::uint8_t bar[4] = {static_cast<std::uint8_t>(c.colors.barColor >> 16),
                               static_cast<std::uint8_t>(c.colors.barColor >> 8),
                               static_cast<std::uint8_t>(c.colors.barColor), 0};
  EXPECT_TRUE(std::equal(bar, bar + 4, bytes.begin() + 54));
  EXPECT_TRUE(std::equal(bytes.begin() + 62, bytes.end(), exported.begin() + 62));
  if (c.colors.barColor == kBlack && c.colors.backgroundColor == kWhite) {
    EXPECT_EQ(bytes, exported);
  }

  // The pixels: top row first, 1 for the bar colour.
  std::vector<std::uint8_t> pixels;
  std::size_t rowBytes = 0;
  ASSERT_TRUE(RenderPixels(picture, pixels, rowBytes));
  ASSERT_EQ(rowBytes, static_cast<std::size_t>((c.width + 7) / 8));
  // BMP rows are padded to four bytes, the pixel rows only to whole bytes: at width 257 the stride
  // is 288 / 32 * 4 = 36, while rowBytes is 33.
  const std::size_t stride = static_cast<std::size_t>((c.width + 31) / 32 * 4);
  for (int y = 0; y < c.height; ++y) {
    // The BMP stores its bottom row first, so at height 99 the top row is stored row 98. The bits
    // start at 62, after headers of 14 and 40 bytes and two colour entries of 4.
    const std::uint8_t* bmpRow = bytes.data() + 62 + static_cast<std::size_t>(c.height - 1 - y) * stride;
    for (int x = 0; x < c.width; ++x) {
      // The bar colour is palette entry 0, so a clear bit is a bar here, where RenderPixels sets
      // the bit. The leftmost pixel is the top bit of its byte.
      const bool bmpBar = (bmpRow[x / 8] >> (7 - x % 8) & 1) == 0;
      ASSERT_EQ(bmpBar, (pixels[static_cast<std::size_t>(y) * rowBytes + x / 8] >> (7 - x % 8) & 1) != 0)
          << x << ", " << y;
    }
  }
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PictureLikeTheExports,
    ::testing::Values(PictureCase{"upright", 0, 0, 300, 120, false, {kWhite, kBlack}},
                      PictureCase{"turnedDashed", 1, 1, 130, 301, false, {kWhite, kBlack}},
                      PictureCase{"upsideDownCompactSolid", 2, 2, 257, 99, true, {kWhite, kBlack}},
                      PictureCase{"colours", 3, 2, 120, 300, false, {RgbColor(250, 240, 200), RgbColor(20, 0, 90)}}),
    [](const ::testing::TestParamInfo<PictureCase>& row) { return std::string(row.param.name); });

TEST(RenderPicture, RefusesWhatItCannotDraw) {
  SymbolCodewords symbol;
  symbol.rowCount = 3;
  symbol.columnCount = 1;
  SymbolPicture picture;
  std::vector<std::uint8_t> bytes{1, 2, 3};
  EXPECT_FALSE(RenderPicture(picture, PictureFormat::kBmp, bytes)) << "no codewords";
  EXPECT_TRUE(bytes.empty());
  picture.codewords = &symbol;
  picture.imageWidth = 100;
  picture.imageHeight = 100;
  // A full one-column PDF417 symbol is 86 modules wide, which at this size makes 2,580,000,000,
  // above the signed 32-bit limit of 2,147,483,647.
  picture.moduleWidth = 30'000'000;
  EXPECT_FALSE(RenderPicture(picture, PictureFormat::kWmf, bytes)) << "past the 32-bit range";
  picture.moduleWidth = 1;
  // Each side fits in 32 bits, but rows of 250,000,000 bytes times 2,000,000,000 rows do not fit
  // the BMP's size field.
  picture.imageWidth = 2'000'000'000;
  picture.imageHeight = 2'000'000'000;
  EXPECT_FALSE(RenderPicture(picture, PictureFormat::kBmp, bytes)) << "past the BMP's 32-bit size";
}

}  // namespace
}  // namespace pdf417
