// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// What we draw, an independent reader reads back to the same bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/settings.h"
#include "encoder/encode_message.h"
#include "output/output_records.h"
#include "support/decode.h"

namespace pdf417 {
namespace {

// Draws pseudo-random messages as BMP files and has zxing decode them, which tests encoding,
// layout and drawing in one pass. Each row of the table sets one combination of length, error
// correction, columns, orientation, compact form and frame. The test encodes once beforehand just
// to learn the symbol's rows and columns, sizes the image from them, and only then saves and
// decodes. Rows are filled by position, so the order of the fields matters.
struct RoundTrip {
  const char* name;
  std::size_t length;
  int ecParameter = 2;
  int columns = 2;
  int orientation = 0;
  bool compact = false;
  int frame = 0;
};

std::vector<std::uint8_t> Message(std::size_t length, std::uint32_t seed) {
  std::vector<std::uint8_t> bytes(length);
  for (std::size_t i = 0; i < length; ++i) {
    // Unsigned arithmetic wraps, so a seed gives the same bytes on every run. Length 1 starts from
    // seed 7919 and yields the byte 0x54.
    seed = seed * 1103515245u + 12345u;
    bytes[i] = static_cast<std::uint8_t>(seed >> 16);  // all 256 values, 0x80 ... 0xFF included
  }
  return bytes;
}

class RoundTripTest : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(RoundTripTest, ZxingReadsTheMessageBack) {
  const RoundTrip& c = GetParam();
  testing::TempDir dir;
  const std::string path = dir.File("symbol.bmp");
  SymbolRecords records;
  Colors colors;
  SetDefault(records.settings, records.codewords, colors);
  auto message = Message(c.length, static_cast<std::uint32_t>(c.length) * 7919u);
  // The exports stop at a zero byte; this path takes every byte.
  ASSERT_TRUE(SetMessageBytes(records.settings, message));
  SetInfo1(records.settings, c.ecParameter, 0.07, 3.0, c.compact ? 1 : 0);
  SetInfo2(records.settings, 10, c.columns, c.orientation, c.frame);

  // Size the image to hold the symbol with a margin: 2-pixel modules, 7-pixel rows.
  SymbolSettings probe = records.settings;
  // Encoding runs on a copy, so whatever it does to its settings does not reach the records saved
  // below.
  SymbolCodewords symbol;
  ASSERT_TRUE(EncodeMessage(probe, symbol));
  // The encoder may choose more columns than the row asked for, so the width comes from its
  // result. Two columns in the full form need (34 + 69) * 2 + 40 = 246 pixels; four in the compact
  // form need (68 + 36) * 2 + 40 = 248.
  const int along = (17 * symbol.columnCount + (c.compact ? 36 : 69)) * 2 + 40;
  const int across = symbol.rowCount * 7 + 40;
  // Orientation counts quarter turns, and an odd number of them swaps the image's sides.
  if (c.orientation % 2 == 0) SetSize(records.settings, along, across);
  else SetSize(records.settings, across, along);

  ASSERT_TRUE(SaveAsBmp(records, colors, 96, path.c_str()));
  const auto image = testing::ReadOneBitBmp(testing::ReadFileBytes(path));
  ASSERT_TRUE(image);
  const auto decoded = testing::DecodePdf417(*image);
  ASSERT_TRUE(decoded) << "zxing found no symbol";
  EXPECT_EQ(*decoded, message);
}

// The names become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Symbols, RoundTripTest,
    ::testing::Values(
        RoundTrip{"default", 2},
        RoundTrip{"one_byte", 1},
        RoundTrip{"six_bytes", 6},
        RoundTrip{"seven_bytes", 7},
        RoundTrip{"rot90", 40, 2, 3, 1},
        RoundTrip{"rot180", 40, 2, 3, 2},
        RoundTrip{"rot270", 40, 2, 3, 3},
        RoundTrip{"compact", 40, 2, 4, 0, true},
        RoundTrip{"compact_rot90", 40, 2, 4, 1, true},
        RoundTrip{"dashed_frame", 30, 2, 3, 0, false, 1},
        RoundTrip{"solid_frame", 30, 2, 3, 0, false, 2},
        RoundTrip{"ec0", 50, 0, 4}, RoundTrip{"ec1", 50, 1, 4}, RoundTrip{"ec3", 50, 3, 4},
        RoundTrip{"ec4", 50, 4, 6}, RoundTrip{"ec5", 50, 5, 8}, RoundTrip{"ec6", 50, 6, 12},
        RoundTrip{"ec7", 50, 7, 20},
        RoundTrip{"widened_from_two_columns", 400, 2, 2},
        RoundTrip{"twenty_nine_columns", 300, 2, 29},
        RoundTrip{"longest_at_16_columns", 1106, 0, 16},
        RoundTrip{"longest_at_29_columns", 1106, 0, 29}),
    [](const ::testing::TestParamInfo<RoundTrip>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace pdf417
