// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "api/settings.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>

#include "encoder/symbol_codewords.h"

namespace pdf417 {
namespace {

// Runs the settings functions on freshly built structs and reads the fields back. A new
// SymbolSettings holds zeros where ZeroStateIsAllZero looks, so an expected default such as width
// 500 proves that the setter wrote it. Sizes and info values out of range give way to the
// SetDefault values, colour components to 0. A message that does not fit is cut by SetMessage but
// refused by SetMessageBytes.
TEST(SetDefault, SetsEveryFieldAndTheColours) {
  SymbolSettings settings;
  SymbolCodewords codewords;
  // Neither colour starts at its expected value, so a SetDefault that left them alone would fail.
  Colors colors{0x123456, 0x654321};
  SetDefault(settings, codewords, colors);
  EXPECT_EQ(settings.imageWidth, 500);
  EXPECT_EQ(settings.imageHeight, 300);
  EXPECT_EQ(std::string(settings.Message().begin(), settings.Message().end()), "12");
  // Compares bits: 0x3D8F5C29 is the float nearest to 0.07, and even its neighbour would fail.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(settings.xDimension), 0x3D8F5C29u);
  EXPECT_EQ(settings.rowHeightRatio, 3.0f);
  EXPECT_EQ(settings.ecParameter, 2);
  EXPECT_EQ(settings.compactForm, 0u);
  EXPECT_EQ(settings.minimumRows, 10);
  EXPECT_EQ(settings.columns, 2);
  EXPECT_EQ(settings.orientation, 0);
  EXPECT_EQ(settings.frameStyle, 0);
  EXPECT_EQ(colors.backgroundColor, 0x00FFFFFFu);
  EXPECT_EQ(colors.barColor, 0x00000000u);
  EXPECT_EQ(codewords.rowCount, 2);
  EXPECT_EQ(codewords.columnCount, 2);
}

TEST(SetDefault, ZeroStateIsAllZero) {
  const SymbolSettings settings;
  EXPECT_EQ(settings.imageWidth, 0);
  EXPECT_EQ(settings.imageHeight, 0);
  EXPECT_EQ(settings.messageLength, 0u);
  EXPECT_EQ(settings.xDimension, 0.0f);
  EXPECT_EQ(settings.columns, 0);
}

TEST(SetSize, NonPositiveTakesTheDefault) {
  struct Case { const char* name; int width, height, expectWidth, expectHeight; };
  const Case cases[] = {
      {"zero and negative", 0, -1, 500, 300},
      {"one by one", 1, 1, 1, 1},
      {"no upper bound", 70000, 2147483647, 70000, 2147483647},
  };
  for (const Case& c : cases) {
    SymbolSettings settings;
    SetSize(settings, c.width, c.height);
    EXPECT_EQ(settings.imageWidth, c.expectWidth) << c.name;
    EXPECT_EQ(settings.imageHeight, c.expectHeight) << c.name;
  }
}

TEST(SetInfo1, ValidatesEachArgument) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The ec values 0 and 8 are kept, while -1 and 9 become 2. The NaN row matters because ordered
  // comparisons with NaN are false: a setter that refused only x <= 0 would store it.
  struct Case { const char* name; int ec; double x, ratio; std::uint8_t compact; int expectEc; float expectX, expectRatio; unsigned expectCompact; };
  const Case cases[] = {
      {"all out of range", 9, 0.0, -1.0, 0 /* low 8 bits of 256 */, 2, 0.07f, 3.0f, 0},
      {"all accepted", 8, 0.05, 2.5, 1, 8, 0.05f, 2.5f, 1},
      {"negative parameter", -1, 0.07, 3.0, 255, 2, 0.07f, 3.0f, 255},
      {"not a number", 0, nan, nan, 0, 0, 0.07f, 3.0f, 0},
  };
  for (const Case& c : cases) {
    SymbolSettings settings;
    SetInfo1(settings, c.ec, c.x, c.ratio, c.compact);
    EXPECT_EQ(settings.ecParameter, c.expectEc) << c.name;
    EXPECT_EQ(settings.xDimension, c.expectX) << c.name;
    EXPECT_EQ(settings.rowHeightRatio, c.expectRatio) << c.name;
    EXPECT_EQ(settings.compactForm, c.expectCompact) << c.name;
  }
}

TEST(SetInfo2, ValidatesEachArgument) {
  // Out of range gives the default, not the nearest bound: 30 rows become 10, not 29. 65537 is
  // 0x10001, whose low 16 bits are the valid frame 1, so the range check must come before any
  // narrowing.
  struct Case { const char* name; int rows, columns, orientation, frame, expectRows, expectColumns, expectOrientation, expectFrame; };
  const Case cases[] = {
      {"upper bounds exceeded", 30, 30, 4, 3, 10, 2, 0, 0},
      {"upper bounds", 29, 29, 3, 2, 29, 29, 3, 2},
      {"lower bounds", 2, 2, 0, 0, 2, 2, 0, 0},
      {"below the lower bounds", 1, 1, -1, -1, 10, 2, 0, 0},
      {"frame tested on all 32 bits", 2, 2, 0, 65537, 2, 2, 0, 0},
  };
  for (const Case& c : cases) {
    SymbolSettings settings;
    SetInfo2(settings, c.rows, c.columns, c.orientation, c.frame);
    EXPECT_EQ(settings.minimumRows, c.expectRows) << c.name;
    EXPECT_EQ(settings.columns, c.expectColumns) << c.name;
    EXPECT_EQ(settings.orientation, c.expectOrientation) << c.name;
    EXPECT_EQ(settings.frameStyle, c.expectFrame) << c.name;
  }
}

TEST(ValidatedColor, OutOfRangeComponentsBecomeZero) {
  // No clamping: 300 does not turn into 255, and only 128, which is 0x80, is left in the middle
  // byte.
  EXPECT_EQ(ValidatedColor(300, 128, -5), 0x00008000u);
  EXPECT_EQ(ValidatedColor(255, 0, 0), 0x000000FFu);
  // The first argument lands in the lowest byte and the third in bits 16 to 23.
  EXPECT_EQ(ValidatedColor(1, 2, 3), 0x00030201u);
}

TEST(SetMessage, StoresBytesUpToTheZeroAndTheStore) {
  SymbolSettings settings;
  // The literal is split because a hex escape swallows all hex digits after it, and a, b and c are
  // hex digits.
  SetMessage(settings, "\x80\xFF" "abc");
  EXPECT_EQ(settings.messageLength, 5u);
  EXPECT_EQ(settings.message[0], 0x80);
  EXPECT_EQ(settings.message[1], 0xFF);

  SetMessage(settings, nullptr);
  EXPECT_EQ(settings.messageLength, 0u);

  const std::string tooLong(100000, 'x');
  SetMessage(settings, tooLong.c_str());
  EXPECT_EQ(settings.messageLength, kMaxMessageLength);
  // The array has room for one element past the longest message, and it holds a zero.
  EXPECT_EQ(settings.message[kMaxMessageLength], 0);
}

TEST(SetMessageBytes, KeepsZeroBytesAndRefusesWhatDoesNotFit) {
  SymbolSettings settings;
  const std::uint8_t bytes[] = {'a', 0, 'b'};
  ASSERT_TRUE(SetMessageBytes(settings, bytes));
  EXPECT_EQ(settings.messageLength, 3u);
  const std::vector<std::uint8_t> tooLong(kMaxMessageLength + 1, 'x');
  EXPECT_FALSE(SetMessageBytes(settings, tooLong));
  // The refused call left the earlier three bytes' length in place.
  EXPECT_EQ(settings.messageLength, 3u);
}

}  // namespace
}  // namespace pdf417
