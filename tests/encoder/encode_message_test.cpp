// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "api/settings.h"
#include "encoder/encode_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pdf417 {
namespace {

// Checks the symbol that EncodeMessage lays out: its size, its length descriptor and its leading
// codewords. Tests start from Defaults or a bare SymbolSettings, load the message with SetText and
// compare the front of the symbol with Leading. The settings are also an output: EncodeMessage
// writes the column count it settled on back into them, so a second call on the same object starts
// from the first call's result.
SymbolSettings Defaults() {
  SymbolSettings settings;
  SymbolCodewords unused;
  Colors colors;
  SetDefault(settings, unused, colors);
  return settings;
}

void SetText(SymbolSettings& settings, const std::string& text) {
  // A failed assertion here returns from this helper only; the calling test carries on.
  ASSERT_TRUE(SetMessageBytes(settings, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}));
}

std::vector<std::uint16_t> Leading(const SymbolCodewords& symbol, int count) {
  return {symbol.codewords.begin(), symbol.codewords.begin() + count};
}

TEST(EncodeMessage, LayoutOfSmallMessages) {
  struct Case { const char* name; std::string message; int rows; std::vector<std::uint16_t> leading; };
  // The descriptor counts all but the 16 error correction codewords: "abcdef" has 12 rows of 2, so
  // 24 - 16 = 8, made up of itself, 924, five codewords for six bytes and one pad 900. Lengths
  // divisible by six, zero included, take 924, others 901.
  const Case cases[] = {
      {"defaults", "12", 10, {4, 901, 49, 50, 110, 481}},
      {"abcdef", "abcdef", 12, {8, 924, 163, 179, 507, 603, 522, 900, 847, 187}},
      {"one to seven", "1234567", 12, {8, 901, 82, 399, 748, 339, 234, 55}},
      {"empty", "", 10, {4, 924, 900, 900}},
      {"high bytes", "\x80\xFF", 10, {4, 901, 128, 255}},
  };
  for (const Case& c : cases) {
    SymbolSettings settings = Defaults();
    SetText(settings, c.message);
    SymbolCodewords symbol;
    ASSERT_TRUE(EncodeMessage(settings, symbol)) << c.name;
    EXPECT_EQ(symbol.columnCount, 2) << c.name;
    EXPECT_EQ(symbol.rowCount, c.rows) << c.name;
    EXPECT_EQ(symbol.codewordCount, 2 * c.rows) << c.name;
    EXPECT_EQ(Leading(symbol, static_cast<int>(c.leading.size())), c.leading) << c.name;
  }
}

TEST(EncodeMessage, ZeroStateUsesOneColumn) {
  SymbolSettings settings;  // as at load: no defaults set
  SymbolCodewords symbol;
  ASSERT_TRUE(EncodeMessage(settings, symbol));
  EXPECT_EQ(settings.columns, 1);
  EXPECT_EQ(symbol.rowCount, 6);
  EXPECT_EQ(Leading(symbol, 6), (std::vector<std::uint16_t>{2, 924, 187, 105, 748, 42}));
}

TEST(EncodeMessage, RuleOfThreeThenMinimumRows) {
  SymbolSettings settings = Defaults();
  settings.columns = 29;
  SetText(settings, "A");
  SymbolCodewords symbol;
  ASSERT_TRUE(EncodeMessage(settings, symbol));
  EXPECT_EQ(symbol.rowCount, 10);
  EXPECT_EQ(symbol.codewordCount, 290);
  EXPECT_EQ(symbol.codewords[0], 290 - 16);
  // The descriptor, 901 and 65 take three of the 274 codewords, the pads the other 271.
  EXPECT_EQ(std::count(symbol.codewords.begin(), symbol.codewords.begin() + 290 - 16, 900), 271);
}

TEST(EncodeMessage, WideningPersists) {
  SymbolSettings settings = Defaults();
  SetText(settings, std::string(218, 'z'));
  SymbolCodewords symbol;
  // 218 bytes give 184 codewords with descriptor and mode, 200 with error correction: 100 rows at
  // two columns, above the limit of 90, but 67 at three.
  ASSERT_TRUE(EncodeMessage(settings, symbol));
  EXPECT_EQ(symbol.columnCount, 3);
  EXPECT_EQ(symbol.rowCount, 67);
  EXPECT_EQ(settings.columns, 3);
  SetText(settings, "z");
  ASSERT_TRUE(EncodeMessage(settings, symbol));
  EXPECT_EQ(symbol.columnCount, 3);
}

TEST(EncodeMessage, CapacityBoundaries) {
  struct Case { const char* name; int t, columns; std::size_t length; bool fits; int expectColumns, expectRows; };
  // 1106 bytes at t = 0 make exactly 928 codewords, the most a symbol may have. 16 x 58 and 29 x
  // 32 hit that number, while 30 x 31 = 930 overshoots it.
  const Case cases[] = {
      {"1106 bytes at 16 columns", 0, 16, 1106, true, 16, 58},
      {"1106 bytes at 29 columns", 0, 29, 1106, true, 29, 32},
      {"1106 bytes at 30 columns", 0, 30, 1106, false, 30, 31},
      {"1107 bytes at 16 columns", 0, 16, 1107, false, 16, 59},
      {"t = 8 never fits", 8, 2, 1, false, 12, 86},
      {"3300 bytes reach 31 columns", 2, 2, 3300, false, 31, 90},
  };
  for (const Case& c : cases) {
    SymbolSettings settings = Defaults();
    settings.ecParameter = c.t;
    settings.columns = c.columns;
    SetText(settings, std::string(c.length, 'A'));
    SymbolCodewords symbol;
    // The marker shows that a refused message leaves the codewords alone, although the row and
    // column counts are still reported.
    symbol.codewords.fill(777);
    EXPECT_EQ(EncodeMessage(settings, symbol), c.fits) << c.name;
    EXPECT_EQ(symbol.columnCount, c.expectColumns) << c.name;
    EXPECT_EQ(symbol.rowCount, c.expectRows) << c.name;
    EXPECT_EQ(settings.columns, c.expectColumns) << c.name;
    if (!c.fits) {
      EXPECT_EQ(symbol.codewords[0], 777) << c.name << ": codewords written";
    }
  }
}

TEST(EncodeMessage, ColumnCountAboveThirtyRestartsFromOne) {
  SymbolSettings settings = Defaults();
  SetText(settings, std::string(3300, 'A'));
  SymbolCodewords symbol;
  ASSERT_FALSE(EncodeMessage(settings, symbol));
  ASSERT_EQ(settings.columns, 31);
  SetText(settings, "A");
  ASSERT_TRUE(EncodeMessage(settings, symbol));
  EXPECT_EQ(symbol.columnCount, 1);
}

}  // namespace
}  // namespace pdf417
