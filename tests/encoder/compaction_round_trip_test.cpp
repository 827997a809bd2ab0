// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// What EncodeData writes in each compaction, an independent reader reads back.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "encoder/encode_data.h"
#include "support/symbol_pixels.h"

namespace pdf417 {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The kind decides which compactions can carry the data; Carries holds that rule.
enum class Kind { kText, kDigits, kMixed, kBinary };

// Text: words of both cases, punctuation and line breaks; mixed: that with
// runs of digits and the odd byte above 127; binary: any bytes.
Bytes Generate(Kind kind, std::size_t length, std::uint32_t seed) {
  // The same seed gives the same bytes on each run, so a failing length can be repeated.
  std::mt19937 random(seed);
  auto pick = [&](const std::string& from) { return static_cast<std::uint8_t>(from[random() % from.size()]); };
  const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const std::string punctuation = " .,;:!?-'\"()@#$%&*/+=<>[]{}_|~^`\\\t\r\n";
  Bytes out;
  while (out.size() < length) {
    switch (kind) {
      case Kind::kDigits: out.push_back(static_cast<std::uint8_t>('0' + random() % 10)); break;
      case Kind::kBinary: out.push_back(static_cast<std::uint8_t>(random())); break;
      case Kind::kText:
      case Kind::kMixed: {
        // Of ten outcomes, 0 to 5 give letters, 6 and 7 punctuation, 8 and 9 digits, for text as
        // well. In mixed data a 9 puts one high byte in front of its digits.
        const auto what = static_cast<unsigned>(random() % 10);
        const std::size_t run = 1 + random() % (kind == Kind::kMixed ? 16 : 8);
        for (std::size_t i = 0; i < run && out.size() < length; ++i) {
          if (what < 6) out.push_back(pick(letters));
          else if (what < 8) out.push_back(pick(punctuation));
          else if (kind == Kind::kMixed && what == 9 && i == 0) out.push_back(static_cast<std::uint8_t>(128 + random() % 128));
          else out.push_back(static_cast<std::uint8_t>('0' + random() % 10));
        }
        break;
      }
    }
  }
  return out;
}

// Text data holds letters, digits, tabs, line breaks and punctuation, all of which text compaction
// can write. Auto and byte take any data.
bool Carries(Compaction compaction, Kind kind) {
  switch (compaction) {
    case Compaction::kText: return kind == Kind::kText || kind == Kind::kDigits;
    case Compaction::kNumeric: return kind == Kind::kDigits;
    default: return true;
  }
}

const char* Name(Compaction c) {
  switch (c) {
    case Compaction::kAuto: return "auto";
    case Compaction::kText: return "text";
    case Compaction::kNumeric: return "numeric";
    default: return "byte";
  }
}

TEST(CompactionRoundTrip, ZxingReadsEveryModeBack) {
  const Kind kinds[] = {Kind::kText, Kind::kDigits, Kind::kMixed, Kind::kBinary};
  const char* kindNames[] = {"text", "digits", "mixed", "binary"};
  // The lengths sit around the group limits: 5, 6, 7 for six bytes in five codewords, 43, 44, 45
  // for a full numeric group, and 89 for two full groups and one digit.
  const std::size_t lengths[] = {1, 2, 3, 5, 6, 7, 12, 43, 44, 45, 89, 100, 257, 600, 1000};
  // Auto must come first, because its count is the bound that the later modes are held against.
  const Compaction modes[] = {Compaction::kAuto, Compaction::kText, Compaction::kNumeric, Compaction::kByte};
  for (int k = 0; k < 4; ++k) {
    for (const std::size_t length : lengths) {
      // Kind and length both enter the seed: 44 digits use 44 * 31 + 1 = 1365.
      const Bytes data = Generate(kinds[k], length, static_cast<std::uint32_t>(length * 31 + k));
      int autoCount = 0;
      for (const Compaction mode : modes) {
        if (!Carries(mode, kinds[k])) continue;
        const std::string name = std::string(kindNames[k]) + " " + std::to_string(length) + " " + Name(mode);
        EncodeRequest request;
        request.data = data;
        request.compaction = mode;
        // Level 1 adds 4 error correction codewords and level 3 adds 16, so the longest data gets
        // the lower level to have more room.
        request.ecLevel = length > 600 ? 1 : 3;
        SymbolCodewords symbol;
        const EncodeResult result = EncodeData(request, symbol);
        if (result.status == EncodeStatus::kTooLong) continue;  // binary 1000 at level 1, say
        ASSERT_EQ(result.status, EncodeStatus::kOk) << name;
        if (mode == Compaction::kAuto) {
          autoCount = result.dataCodewords;
        } else {
          EXPECT_LE(autoCount, result.dataCodewords) << name << ": auto is never longer";
        }
        // The level is passed along because the row indicators of a PDF417 symbol carry it.
        const auto decoded = testing::DecodePdf417(testing::PaintSymbol(symbol, result.ecLevel));
        ASSERT_TRUE(decoded) << name;
        EXPECT_EQ(*decoded, data) << name;
      }
    }
  }
}

TEST(CompactionRoundTrip, EveryErrorCorrectionLevel) {
  // Sixty bytes are few enough for level 8, where 512 of at most 928 codewords go to error
  // correction.
  const Bytes data = Generate(Kind::kMixed, 60, 5);
  for (int level = 0; level <= 8; ++level) {
    EncodeRequest request;
    request.data = data;
    request.ecLevel = level;
    SymbolCodewords symbol;
    const EncodeResult result = EncodeData(request, symbol);
    ASSERT_EQ(result.status, EncodeStatus::kOk) << level;
    const auto decoded = testing::DecodePdf417Symbol(testing::PaintSymbol(symbol, level));
    ASSERT_TRUE(decoded) << level;
    EXPECT_EQ(decoded->bytes, data) << level;
    // The reader takes the level from the picture and reports it as text, so this also checks what
    // the symbol says about itself.
    EXPECT_EQ(decoded->ecLevel, std::to_string(level)) << level;
  }
}

}  // namespace
}  // namespace pdf417
