// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "encoder/encode_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "api/settings.h"
#include "encoder/encode_message.h"
#include "encoder/error_correction.h"
#include "support/symbol_pixels.h"

namespace pdf417 {
namespace {

using Codewords = std::vector<std::uint16_t>;

// A view, not a copy: the string must outlive the span and any request that holds it.
std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

Codewords Compact(const std::string& data, Compaction compaction = Compaction::kAuto) {
  Codewords out;
  // Status and count are checked here, so each table row that goes through Compact tests them as
  // well as the codewords.
  const EncodeResult result = CompactData(Bytes(data), compaction, &out);
  EXPECT_EQ(result.status, EncodeStatus::kOk);
  EXPECT_EQ(static_cast<std::size_t>(result.dataCodewords), out.size()) << "the count and the codewords agree";
  return out;
}

// Counts 1, 2, ... 9, 0, 1, ..., so Digits(12) is 123456789012. The first digit is not a zero.
std::string Digits(std::size_t count) {
  std::string digits;
  for (std::size_t i = 0; i < count; ++i) digits += static_cast<char>('0' + (i + 1) % 10);
  return digits;
}

// Text values v1, v2, ... packed two to a codeword, padded with 29.
Codewords Text(std::initializer_list<int> values) {
  Codewords out;
  std::vector<int> v(values);
  // An odd count leaves half a codeword, which 29 fills: 0, 27, 1 becomes 0 * 30 + 27 = 27 and 1 *
  // 30 + 29 = 59.
  if (v.size() % 2) v.push_back(29);
  for (std::size_t i = 0; i < v.size(); i += 2) out.push_back(static_cast<std::uint16_t>(30 * v[i] + v[i + 1]));
  return out;
}

// Each Text part pads itself before it is joined, which is how the tables below show a pad in
// front of a byte shift or a latch.
Codewords Join(std::initializer_list<Codewords> parts) {
  Codewords out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(CompactData, WorkedExamplesAndBoundaries) {
  struct Case {
    const char* name;
    std::string data;
    Compaction compaction;
    Codewords expected;
  };
  // The expected rows are also the shortest choices. "A@@@" latched is 6 values or 3 codewords,
  // but three shifts would make 7 values and so 4. The 20 digits inside text cost 11 codewords in
  // all with a numeric latch, against 13 for text alone. 924 opens a byte count that is a multiple
  // of six, zero included, and 901 any other.
  const Case cases[] = {
      // The standard's example "PDF417": P D F, ml, 4 1 7, pad.
      {"PDF417", "PDF417", Compaction::kAuto, {453, 178, 121, 239}},
      // The standard's numeric example.
      {"fifteen digits", "000213298174000", Compaction::kNumeric, {902, 1, 624, 434, 632, 282, 200}},
      {"fifteen digits auto", "000213298174000", Compaction::kAuto, {902, 1, 624, 434, 632, 282, 200}},
      {"44 digits one group", Digits(44), Compaction::kNumeric,
       {902, 491, 81, 137, 450, 302, 67, 15, 174, 492, 862, 667, 475, 869, 12, 434}},
      {"45 digits a second group", Digits(45), Compaction::kNumeric,
       {902, 491, 81, 137, 450, 302, 67, 15, 174, 492, 862, 667, 475, 869, 12, 434, 15}},
      {"bytes as the exports", "abcdef", Compaction::kByte, {924, 163, 179, 507, 603, 522}},
      {"bytes not six", "1234567", Compaction::kByte, {901, 82, 399, 748, 339, 234, 55}},
      {"no bytes", "", Compaction::kByte, {924}},
      {"nothing", "", Compaction::kAuto, {}},
      {"Alpha to Lower", "Ab", Compaction::kAuto, Text({0, 27, 1})},
      {"Lower shifts one Alpha", "aB", Compaction::kAuto, Text({27, 0, 27, 1})},
      {"Lower to Alpha by Mixed", "abBCDE", Compaction::kAuto, Text({27, 0, 1, 28, 28, 1, 2, 3, 4})},
      {"Alpha to Mixed", "A1", Compaction::kAuto, Text({0, 28, 1})},
      {"Mixed back to Alpha", "A1B", Compaction::kAuto, Text({0, 28, 1, 28, 1})},
      {"Mixed to Lower", "1a", Compaction::kAuto, Text({28, 1, 27, 0})},
      {"one punctuation shifted", "A@B", Compaction::kAuto, Text({0, 29, 3, 1})},
      {"three punctuations latched", "A@@@", Compaction::kAuto, Text({0, 28, 25, 3, 3, 3})},
      {"Punct back to Alpha", "@@@@A", Compaction::kAuto, Text({28, 25, 3, 3, 3, 3, 29, 0})},
      {"Punct to Lower", "@@@@@a", Compaction::kAuto, Text({28, 25, 3, 3, 3, 3, 3, 29, 27, 0})},
      {"space in every sub-mode but Punct", "a b", Compaction::kAuto, Text({27, 0, 26, 1})},
      {"line feed only in Punct", "A\nB", Compaction::kAuto, Text({0, 29, 15, 1})},
      {"byte shift at an even count", "ABCD\x80" "EFGH", Compaction::kAuto,
       Join({Text({0, 1, 2, 3}), {913, 128}, Text({4, 5, 6, 7})})},
      {"byte shift after the pad", "ABC\x80" "DEF", Compaction::kAuto,
       Join({Text({0, 1, 2}), {913, 128}, Text({3, 4, 5})})},
      {"a latch completes the codeword before a byte shift", "ABC\x80" "de", Compaction::kAuto,
       Join({Text({0, 1, 2, 27}), {913, 128}, Text({3, 4})})},
      {"digits inside text", "AB" + Digits(20) + "CD", Compaction::kAuto,
       Join({Text({0, 1}), {902, 211, 358, 354, 304, 269, 753, 190}, {900}, Text({2, 3})})},
      {"text alone takes the digits", "AB" + Digits(20) + "CD", Compaction::kText,
       Join({Text({0, 1, 28, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 28, 2, 3})})},
      {"binary then text", std::string("\x01\x02\x03\x04\x05\x06", 6) + "ABCDEFGH", Compaction::kAuto,
       Join({{924, 1, 620, 89, 74, 846}, {900}, Text({0, 1, 2, 3, 4, 5, 6, 7})})},
      {"binary then digits", std::string("\x01\x02\x03\x04\x05\x06", 6) + Digits(20), Compaction::kAuto,
       {924, 1, 620, 89, 74, 846, 902, 211, 358, 354, 304, 269, 753, 190}},
      {"digits then binary", Digits(20) + std::string("\x01\x02\x03\x04\x05\x06", 6), Compaction::kAuto,
       {902, 211, 358, 354, 304, 269, 753, 190, 924, 1, 620, 89, 74, 846}},
      {"text, seven bytes latched, text", "AB" + std::string("\x80\x81\x82\x83\x84\x85\x86", 7) + "CDEF",
       Compaction::kAuto, Join({Text({0, 1}), {901, 215, 318, 502, 193, 33, 0x86, 900}, Text({2, 3, 4, 5})})},
      {"text, twelve bytes latched, text",
       "AB" + std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c", 12) + "CDEF",
       Compaction::kAuto, Join({Text({0, 1}), {924, 1, 620, 89, 74, 846, 11, 705, 58, 895, 432, 900}, Text({2, 3, 4, 5})})},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Compact(c.data, c.compaction), c.expected) << c.name;
  }
}

TEST(CompactData, ModesThatCannotCarryAByteSayWhich) {
  struct Case {
    const char* name;
    std::string data;
    Compaction compaction;
    // Zero-based position of the first byte the compaction cannot carry: in "123 456" the space is
    // at 3.
    std::size_t offset;
  };
  const Case cases[] = {
      {"text and a high byte", "Hello\xE9", Compaction::kText, 5},
      {"text and a zero byte", std::string("ab\0c", 4), Compaction::kText, 2},
      {"numeric and a space", "123 456", Compaction::kNumeric, 3},
      {"numeric and a letter first", "x1", Compaction::kNumeric, 0},
  };
  for (const Case& c : cases) {
    // With a null output only the status, the count and the offset are wanted.
    const EncodeResult result = CompactData(Bytes(c.data), c.compaction, nullptr);
    EXPECT_EQ(result.status, EncodeStatus::kNotEncodable) << c.name;
    EXPECT_EQ(result.badOffset, c.offset) << c.name;
  }
}

// The request only refers to the data, so the caller keeps it alive until EncodeData returns. An
// ecLevel of -1 asks for the recommended level, and columns 0 leaves the shape to the encoder.
EncodeRequest Request(std::span<const std::uint8_t> data, Compaction compaction, int ecLevel, int columns = 0) {
  EncodeRequest request;
  request.data = data;
  request.compaction = compaction;
  request.ecLevel = ecLevel;
  request.columns = columns;
  return request;
}

std::vector<std::uint8_t> RandomBytes(std::size_t length, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes(length);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

TEST(EncodeData, ByteCompactionIsWhatTheExportsWrite) {
  struct Case {
    const char* name;
    std::size_t length;
    int ecParameter;
    int columns;
    int minimumRows;
  };
  // The longest row fills a symbol exactly: 1106 bytes are 184 groups of five codewords and 2
  // single bytes, 922, and the latch, the descriptor and 4 for level 1 make 928, or 58 rows of 16.
  // The widened row needs 200 codewords, more than 2 columns of 90 rows hold.
  const Case cases[] = {
      {"defaults", 2, 2, 2, 10},           {"empty", 0, 2, 2, 10},
      {"six bytes", 6, 0, 1, 2},           {"widened", 218, 2, 2, 10},
      {"longest", 1106, 0, 16, 2},         {"level 8 capacity edge", 150, 7, 29, 29},
      {"many rows asked", 40, 4, 5, 29},   {"level 1 one column", 30, 0, 1, 2},
  };
  for (const Case& c : cases) {
    const auto data = RandomBytes(c.length, static_cast<std::uint32_t>(c.length));
    SymbolSettings settings;
    ASSERT_TRUE(SetMessageBytes(settings, data));
    settings.ecParameter = c.ecParameter;
    settings.columns = c.columns;
    settings.minimumRows = c.minimumRows;
    SymbolCodewords expected;
    ASSERT_TRUE(EncodeMessage(settings, expected)) << c.name;

    // The settings count levels from one lower: ecParameter 0 is level 1.
    EncodeRequest request = Request(data, Compaction::kByte, c.ecParameter + 1, c.columns);
    // EncodeData refuses fewer than 3 rows, while some settings here ask for 2, so the request is
    // raised to match.
    request.minimumRows = std::max(3, c.minimumRows);
    SymbolCodewords symbol;
    ASSERT_EQ(EncodeData(request, symbol).status, EncodeStatus::kOk) << c.name;
    EXPECT_EQ(symbol.columnCount, expected.columnCount) << c.name;
    EXPECT_EQ(symbol.rowCount, expected.rowCount) << c.name;
    // Must stop on a mismatch, since the comparison below reads this many codewords from both
    // symbols.
    ASSERT_EQ(symbol.codewordCount, expected.codewordCount) << c.name;
    EXPECT_TRUE(std::equal(symbol.codewords.begin(), symbol.codewords.begin() + symbol.codewordCount,
                           expected.codewords.begin()))
        << c.name;
  }
}

// Bytes whose byte compaction, with its latch, takes `codewords` codewords.
std::vector<std::uint8_t> BytesTaking(int codewords) {
  // One more byte adds one codeword or none, so the count is met exactly and by the shortest
  // length. For 40 codewords that is 46 bytes: the latch, 7 groups of five and 4 single bytes.
  std::size_t length = 0;
  while (1 + static_cast<int>(5 * (length / 6) + length % 6) < codewords) ++length;
  return RandomBytes(length, 7);
}

TEST(EncodeData, RecommendedLevelByDataCodewords) {
  struct Case {
    const char* name;
    int dataCodewords;  // without the length descriptor
    int level;
  };
  // The level is lowered until data, descriptor and error correction fit in 928 codewords. 863
  // just fits at level 5, as 864 + 64 = 928. 864 would make 929, so it drops to level 4, and 896
  // drops to 3 because 897 + 32 is again 929.
  const Case cases[] = {
      {"40", 40, 2},   {"41", 41, 3},   {"160", 160, 3}, {"161", 161, 4}, {"320", 320, 4},
      {"321", 321, 5}, {"863", 863, 5}, {"864 lowered", 864, 4}, {"895", 895, 4},
      {"896 lowered twice", 896, 3},    {"925 at level 0", 925, 0},
  };
  for (const Case& c : cases) {
    const auto data = BytesTaking(c.dataCodewords);
    SymbolCodewords symbol;
    const EncodeResult result = EncodeData(Request(data, Compaction::kByte, -1), symbol);
    ASSERT_EQ(result.status, EncodeStatus::kOk) << c.name;
    EXPECT_EQ(result.dataCodewords, c.dataCodewords + 1) << c.name;
    EXPECT_EQ(result.ecLevel, c.level) << c.name;
    // The first codeword is the length descriptor, which counts itself, the data and any padding,
    // so only error correction is missing from the total.
    EXPECT_EQ(symbol.codewords[0] + ErrorCorrectionCodewords(c.level), symbol.codewordCount) << c.name;
  }
}

TEST(EncodeData, TooLongSaysWhatIsNeededAndWhatFits) {
  struct Case {
    const char* name;
    int dataCodewords;
    int ecLevel;
    int columns;
    int minimumRows;
    int expectedLevel;
    int most;  // with the descriptor
  };
  // The limit includes the descriptor, so 927 data codewords count as 928 and fail even at level
  // 0, where 2 for error correction leave 926.
  const Case cases[] = {
      {"level 5", 900, 5, 0, 3, 5, 928 - 64},
      {"recommended, lowered to 0", 927, -1, 0, 3, 0, 926},
      {"one past level 0", 927, 0, 0, 3, 0, 926},
      {"level 8", 500, 8, 0, 3, 8, 928 - 512},
      // 90 rows of at least 11 columns pass 928 codewords; 10 columns hold 900.
      {"tall and narrow", 900, 1, 3, 90, 1, 900 - 4},
  };
  for (const Case& c : cases) {
    const auto data = BytesTaking(c.dataCodewords);
    EncodeRequest request = Request(data, Compaction::kByte, c.ecLevel, c.columns);
    request.minimumRows = c.minimumRows;
    SymbolCodewords symbol;
    // A marker value that shows whether a refused request wrote to the symbol.
    symbol.codewordCount = 77;
    const EncodeResult result = EncodeData(request, symbol);
    EXPECT_EQ(result.status, EncodeStatus::kTooLong) << c.name;
    EXPECT_EQ(result.dataCodewords, c.dataCodewords + 1) << c.name;
    EXPECT_EQ(result.ecLevel, c.expectedLevel) << c.name;
    EXPECT_EQ(result.maxDataCodewords, c.most) << c.name;
    EXPECT_EQ(symbol.codewordCount, 77) << c.name << ": untouched";
  }
  // Far more than any symbol holds is counted all the same.
  const auto huge = RandomBytes(100000, 3);
  SymbolCodewords symbol;
  const EncodeResult result = EncodeData(Request(huge, Compaction::kAuto, 2), symbol);
  EXPECT_EQ(result.status, EncodeStatus::kTooLong);
  // Six bytes in five codewords is the densest that byte compaction gets, so the floor is 83333.
  // Counting must not stop at the symbol's capacity.
  EXPECT_GE(result.dataCodewords, 100000 * 5 / 6);
}

TEST(EncodeData, DimensionsFollowTheRequest) {
  struct Case {
    const char* name;
    int dataCodewords;
    int ecLevel;
    int columns;
    int minimumRows;
    double rowHeight;
    int expectedColumns;
    int expectedRows;
  };
  // Each total is data, descriptor and error correction. 200 at level 2 makes 209, which needs 105
  // rows in 2 columns but 70 in 3. 900 at level 1 makes 905, which is 91 rows in 10 columns, one
  // too many, and 83 in 11. A symbol of c columns is 17 * (c + 4) + 1 modules wide, so one column
  // is 86.
  const Case cases[] = {
      {"three rows at least", 2, 2, 5, 3, 3, 5, 3},
      {"minimum rows", 2, 0, 1, 30, 3, 1, 30},
      {"widened past 90 rows", 200, 2, 1, 3, 3, 3, 70},
      {"widened past 928 codewords", 900, 1, 10, 3, 3, 11, 83},
      // 11 codewords: one column of 11 rows is 86 by 33 modules, two of 6 rows 103 by 18.
      {"shape, rows of 3 modules", 2, 2, 0, 3, 3, 1, 11},
      // 309 codewords: 4 columns are 137 by 78 modules, 5 columns 154 by 62.
      {"shape, rows of 1 module", 300, 2, 0, 3, 1, 4, 78},
  };
  for (const Case& c : cases) {
    const auto data = BytesTaking(c.dataCodewords);
    EncodeRequest request = Request(data, Compaction::kByte, c.ecLevel, c.columns);
    request.minimumRows = c.minimumRows;
    // In the two shape rows the encoder picks the columns, and there the row height decides:
    // flatter rows allow more of them.
    request.rowHeightModules = c.rowHeight;
    SymbolCodewords symbol;
    ASSERT_EQ(EncodeData(request, symbol).status, EncodeStatus::kOk) << c.name;
    EXPECT_EQ(symbol.columnCount, c.expectedColumns) << c.name;
    EXPECT_EQ(symbol.rowCount, c.expectedRows) << c.name;
  }
}

TEST(EncodeData, TheStandardsLargestMessagesFitAndOneMoreDoesNot) {
  struct Case {
    const char* name;
    char fill;  // 0: random bytes
    std::size_t most;
  };
  // Each limit comes to 925 codewords, which with the descriptor and 2 for level 0 is 928. Digits:
  // the latch, 61 groups of 15 and 9 for the last 26. Capitals: 1850 / 2. Bytes: the latch, 184
  // groups of 5 and 4 single bytes.
  const Case cases[] = {{"digits", '7', 2710}, {"capitals", 'Q', 1850}, {"bytes", 0, 1108}};
  for (const Case& c : cases) {
    for (const std::size_t length : {c.most, c.most + 1}) {
      const auto data = c.fill ? std::vector<std::uint8_t>(length, static_cast<std::uint8_t>(c.fill))
                               : RandomBytes(length, 9);
      SymbolCodewords symbol;
      const EncodeResult result = EncodeData(Request(data, Compaction::kAuto, 0), symbol);
      EXPECT_EQ(result.status, length == c.most ? EncodeStatus::kOk : EncodeStatus::kTooLong)
          << c.name << " " << length;
    }
  }
}

TEST(EncodeData, RequestsOutOfRangeAreRefused) {
  const std::string text = "abc";
  struct Case {
    const char* name;
    int ecLevel, columns, minimumRows;
    double rowHeight;
  };
  // Each row breaks one limit and keeps the other values valid, so a refusal points to that limit.
  // Level -1 is not among them because it is a valid request.
  const Case cases[] = {
      {"level 9", 9, 0, 3, 3},         {"level -2", -2, 0, 3, 3}, {"31 columns", 2, 31, 3, 3},
      {"negative columns", 2, -1, 3, 3}, {"2 rows", 2, 0, 2, 3},    {"91 rows", 2, 0, 91, 3},
      {"flat rows", 2, 0, 3, 0},
  };
  for (const Case& c : cases) {
    EncodeRequest request = Request(Bytes(text), Compaction::kAuto, c.ecLevel, c.columns);
    request.minimumRows = c.minimumRows;
    request.rowHeightModules = c.rowHeight;
    SymbolCodewords symbol;
    EXPECT_EQ(EncodeData(request, symbol).status, EncodeStatus::kInvalidRequest) << c.name;
  }
}

}  // namespace
}  // namespace pdf417
