// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "api/settings.h"
#include "output/output_records.h"
#include "base/little_endian.h"
#include "support/decode.h"

namespace pdf417 {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;

// gtest builds a new fixture for each test, so settings changed by one test never reach another.
// `dir` has to stay declared ahead of `path`, whose initialiser calls it.
struct BmpFixture : ::testing::Test {
  TempDir dir;
  std::string path = dir.File("symbol.bmp");
  SymbolRecords records;
  Colors colors;
  BmpFixture() {
    // SetDefault is handed a throwaway Colors, so `colors` keeps its constructed values and Save
    // paints with those.
    Colors unused;
    SetDefault(records.settings, records.codewords, unused);
  }
  bool Save() { return SaveAsBmp(records, colors, 96, path.c_str()); }
};

TEST_F(BmpFixture, HeaderOfTheDefaultSymbol) {
  ASSERT_TRUE(Save());
  const auto file = ReadFileBytes(path);
  // A row of 500 one-bit pixels needs 63 bytes and is padded to 64; 300 rows make 19200, and 62
  // bytes of headers and colour table bring the file to 19262.
  ASSERT_EQ(file.size(), 19262u);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(GetU32(&file[2]), 19262u) << "bfSize";
  EXPECT_EQ(GetU32(&file[6]), 0u) << "reserved";
  EXPECT_EQ(GetU32(&file[10]), 62u) << "bfOffBits";
  const std::uint8_t* info = &file[14];
  EXPECT_EQ(GetU32(info), 40u);
  EXPECT_EQ(GetI32(info + 4), 500);
  EXPECT_EQ(GetI32(info + 8), 300) << "positive: bottom-up";
  EXPECT_EQ(GetU16(info + 12), 1u);
  EXPECT_EQ(GetU16(info + 14), 1u) << "one bit a pixel";
  EXPECT_EQ(GetU32(info + 16), 0u) << "BI_RGB";
  EXPECT_EQ(GetU32(info + 20), 19200u);
  // These are the two resolutions and the two colour counts. A zero count of colours used means
  // the full table for the depth, two entries at one bit a pixel.
  for (int at = 24; at < 40; at += 4) EXPECT_EQ(GetU32(info + at), 0u) << at;
  // The table starts after the 14-byte and 40-byte headers. Entry 0 is black and entry 1 white, so
  // a clear bit is a bar.
  const std::vector<std::uint8_t> palette(&file[54], &file[62]);
  EXPECT_EQ(palette, (std::vector<std::uint8_t>{0, 0, 0, 0, 255, 255, 255, 0}));
}

TEST_F(BmpFixture, StrideFollowsTheWidth) {
  // Rows are padded to a multiple of 4 bytes: 32 pixels fill exactly 4, while 33 need 5 and so
  // take 8.
  for (auto [width, stride] : {std::pair{1, 4}, {32, 4}, {33, 8}, {500, 64}}) {
    records.settings.imageWidth = width;
    records.settings.imageHeight = 3;
    ASSERT_TRUE(Save());
    EXPECT_EQ(ReadFileBytes(path).size(), 62u + 3u * stride) << width;
  }
}

// With an odd free height the symbol sits one pixel nearer the top: row
// 115 holds bars, row 185 does not. The top row is the file's last.
TEST_F(BmpFixture, BottomRowFirst) {
  records.settings.imageHeight = 301;
  ASSERT_TRUE(Save());
  const auto file = ReadFileBytes(path);
  // Row y is stored at place 300 - y, 64 bytes a row, with the leftmost pixel in the highest bit.
  // The symbol is 206 x 70, so it starts at column (500 - 206) / 2 = 147, and 231 / 2 rounds down
  // to 115, which makes 184 its last row.
  auto pixel = [&](int x, int y) { return file[62 + (300 - y) * 64 + x / 8] >> (7 - x % 8) & 1; };
  EXPECT_EQ(pixel(147, 115), 0) << "the start bar's first row, black";
  EXPECT_EQ(pixel(147, 184), 0) << "its last row";
  EXPECT_EQ(pixel(147, 185), 1) << "below the symbol";
  EXPECT_EQ(pixel(147, 114), 1) << "above the symbol";
}

TEST_F(BmpFixture, ReplacesAnExistingFile) {
  testing::WriteFileBytes(path, {1, 2, 3});
  ASSERT_TRUE(Save());
  EXPECT_EQ(ReadFileBytes(path).size(), 19262u);
}

// Each failure returns false and leaves the old file byte for byte.
TEST_F(BmpFixture, FailuresLeaveTheOldFile) {
  struct Case { const char* name; void (*arrange)(SymbolRecords&); };
  // The lambdas capture nothing, so they convert to plain function pointers. For the 200000 square
  // a row takes 25000 bytes, and 5,000,000,000 bytes of rows exceed what a 32-bit size field can
  // hold.
  const Case cases[] = {
      {"message does not fit", [](SymbolRecords& r) { r.settings.ecParameter = 8; }},
      {"1107 bytes", [](SymbolRecords& r) {
         // This sets the lowest level and sixteen columns, so that the length of the message is
         // what fails and not a narrow symbol.
         r.settings.ecParameter = 0;
         r.settings.columns = 16;
         SetMessage(r.settings, std::string(1107, 'x').c_str());
       }},
      {"block beyond 32 bits", [](SymbolRecords& r) { SetSize(r.settings, 200000, 200000); }},
      {"largest image", [](SymbolRecords& r) { SetSize(r.settings, 2147483647, 2147483647); }},
      {"module beyond 32 bits", [](SymbolRecords& r) { SetInfo1(r.settings, 2, 1e12, 3.0, 0); }},
      {"row height beyond 32 bits", [](SymbolRecords& r) { SetInfo1(r.settings, 2, 0.07, 1e12, 0); }},
      {"symbol beyond 32 bits", [](SymbolRecords& r) { SetInfo1(r.settings, 2, 5e5, 3.0, 0); }},
      {"zero state: empty image", [](SymbolRecords& r) { r = SymbolRecords{}; }},
  };
  for (const Case& c : cases) {
    // The old file and the defaults are put back before each case, because an arrange function
    // changes only what its own case needs and would otherwise inherit the previous case's
    // failure.
    testing::WriteFileBytes(path, {1, 2, 3});
    Colors unused;
    SetDefault(records.settings, records.codewords, unused);
    c.arrange(records);
    EXPECT_FALSE(Save()) << c.name;
    EXPECT_EQ(ReadFileBytes(path), (std::vector<std::uint8_t>{1, 2, 3})) << c.name;
  }
  // One check after the loop is enough: a temporary left by any of the cases would still be in the
  // folder beside symbol.bmp.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary left";
}

TEST_F(BmpFixture, AfterAFailureTheNextMessageIsPaintedAfresh) {
  // The same level makes the first case of the failure table fail. The second save must then
  // encode the new message and not reuse anything from the failed attempt, which only decoding the
  // picture can show.
  records.settings.ecParameter = 8;
  ASSERT_FALSE(Save());
  records.settings.ecParameter = 2;
  records.settings.columns = 2;
  SetMessage(records.settings, "fresh");
  ASSERT_TRUE(Save());
  const auto image = testing::ReadOneBitBmp(ReadFileBytes(path));
  ASSERT_TRUE(image);
  EXPECT_EQ(testing::DecodePdf417(*image), (std::vector<std::uint8_t>{'f', 'r', 'e', 's', 'h'}));
}

TEST_F(BmpFixture, MissingFolderGivesZero) {
  path = dir.File("missing/symbol.bmp");
  EXPECT_FALSE(Save());
}

// Orientation 1 on W x H is orientation 0 on H x W turned counter-clockwise;
// 2 and 3 likewise turn by 180 and 90 clockwise (free space even on both axes).
TEST_F(BmpFixture, OrientationsAreRotations) {
  // Every picture goes to the same path, so each is read back before the next is saved. EXPECT is
  // used because ASSERT returns without a value, which a lambda that returns an image cannot do.
  auto picture = [&](int orientation, int width, int height) {
    records.settings.orientation = orientation;
    records.settings.imageWidth = width;
    records.settings.imageHeight = height;
    records.settings.frameStyle = 0;
    EXPECT_TRUE(Save());
    return *testing::ReadOneBitBmp(ReadFileBytes(path));
  };
  const int w = 300, h = 510;  // the symbol is 206 x 70: free space 94 and 440
  // This picture is 510 wide and 300 high, leaving 304 columns and 230 rows free around the
  // symbol. Both are even, so opposite margins are equal and a turn maps them onto each other; an
  // odd one would shift the symbol by a pixel.
  const auto upright = picture(0, h, w);  // h wide, w high
  auto at = [](const testing::GreyImage& image, int x, int y) { return image.pixels[y * image.width + x]; };
  const auto ccw = picture(1, w, h), half = picture(2, h, w), cw = picture(3, w, h);
  // The loops run over the upright picture, whose height is w and width h. Its corner (0, 0) must
  // land at (0, 509) when turned counter-clockwise, at (509, 299) upside down and at (299, 0)
  // clockwise.
  for (int y = 0; y < w; ++y) {
    for (int x = 0; x < h; ++x) {
      ASSERT_EQ(at(ccw, y, h - 1 - x), at(upright, x, y)) << "90 ccw at " << x << "," << y;
      ASSERT_EQ(at(half, h - 1 - x, w - 1 - y), at(upright, x, y)) << "180 at " << x << "," << y;
      ASSERT_EQ(at(cw, w - 1 - y, x), at(upright, x, y)) << "90 cw at " << x << "," << y;
    }
  }
}

// Small pictures kept byte for byte; PDF417_REGENERATE_GOLDEN=1 rewrites them
// on purpose after a deliberate change.
TEST_F(BmpFixture, GoldenFiles) {
  struct Case { const char* file; int orientation, frame, width, height; bool compact; const char* message; };
  const Case cases[] = {
      {"upright_default.bmp", 0, 0, 260, 100, false, "12"},
      {"rot90_compact.bmp", 1, 0, 100, 180, true, "compact"},
      {"rot180_dashed.bmp", 2, 1, 250, 110, false, "dashed frame"},
      {"rot270_solid_odd.bmp", 3, 2, 101, 223, false, "solid"},
  };
  // Only the variable's presence is tested, so setting it to 0 rewrites the files too.
  const bool regenerate = std::getenv("PDF417_REGENERATE_GOLDEN") != nullptr;
  for (const Case& c : cases) {
    SetMessage(records.settings, c.message);
    SetInfo1(records.settings, 2, 0.07, 3.0, c.compact ? 1 : 0);
    SetInfo2(records.settings, 10, 2, c.orientation, c.frame);
    SetSize(records.settings, c.width, c.height);
    ASSERT_TRUE(Save()) << c.file;
    const auto written = ReadFileBytes(path);
    const std::string golden = std::string(PDF417_TEST_DATA) + "/" + c.file;
    // The golden file is written before it is read, so a regenerating run compares the new bytes
    // with themselves.
    if (regenerate) testing::WriteFileBytes(golden, written);
    const auto expected = ReadFileBytes(golden);
    // The checks below index up to byte 25 of the golden file, so a shorter one has to end the
    // test here.
    ASSERT_GE(expected.size(), 62u) << c.file << " is missing";
    EXPECT_EQ(GetI32(&written[18]), GetI32(&expected[18])) << c.file << ": width";
    EXPECT_EQ(GetI32(&written[22]), GetI32(&expected[22])) << c.file << ": height";
    EXPECT_EQ(written.size(), expected.size()) << c.file << ": size";
    // Comparing inside EXPECT_TRUE keeps gtest from printing both files byte by byte when they
    // differ.
    EXPECT_TRUE(written == expected) << c.file << ": pixels differ";
  }
}

}  // namespace
}  // namespace pdf417
