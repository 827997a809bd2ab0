// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// Macro PDF417 through the C API: sequences that zxing-cpp reads back, symbol
// by symbol, into the data.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "pdf417/pdf417.h"
#include "support/decode.h"
#include "support/symbol_reading.h"
#include "support/c_api_options.h"

namespace {

using pdf417::testing::OptionsPtr;
using pdf417::testing::SequencePtr;
using pdf417::testing::SymbolPtr;
using pdf417::testing::Settings;

OptionsPtr Options(const Settings& settings) { return pdf417::testing::MakeOptions(settings, pdf417::testing::kSmallModules); }

// The standard fixes what mt19937 yields for a seed, so the same length and seed give the same
// bytes on every run and platform. Each byte is the low eight bits of one draw.
std::vector<std::uint8_t> RandomBytes(std::size_t length, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes(length);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

using pdf417::testing::ReadSymbol;

TEST(CApiMacro, ASequenceReadsBackIntoTheData) {
  const auto data = RandomBytes(20000, 3);
  const OptionsPtr options = Options({{"columns", "12"}, {"macro-file-id", "123456"}, {"macro-file-name", "data.bin"}});
  pdf417_sequence* made = nullptr;
  ASSERT_EQ(pdf417_sequence_new(options.get(), data.data(), data.size(), &made), PDF417_OK) << pdf417_last_error();
  const SequencePtr sequence(made);
  int count = 0;
  ASSERT_EQ(pdf417_sequence_count(sequence.get(), &count), PDF417_OK);
  // A PDF417 symbol holds at most 1,108 bytes, so 20,000 bytes take at least 19 symbols; 10 is a
  // loose bound below that.
  ASSERT_GT(count, 10);
  std::vector<std::uint8_t> joined;
  for (int i = count - 1; i >= 0; --i) {  // any order
    pdf417_symbol* symbol = nullptr;
    ASSERT_EQ(pdf417_sequence_symbol(sequence.get(), i, &symbol), PDF417_OK) << pdf417_last_error();
    const SymbolPtr owned(symbol);
    pdf417_details details{};
    ASSERT_EQ(pdf417_symbol_details(symbol, &details), PDF417_OK);
    EXPECT_EQ(details.macro_index, i);
    EXPECT_EQ(details.macro_count, count);
    const auto decoded = ReadSymbol(symbol);
    ASSERT_TRUE(decoded) << i;
    EXPECT_EQ(decoded->sequenceIndex, i);
    EXPECT_EQ(decoded->sequenceSize, count);
    EXPECT_EQ(decoded->sequenceId, "123456");
    // The loop runs from the last index down, so each symbol's bytes go in front of those gathered
    // so far: after indexes 2, 1 and 0 the order is 0, 1, 2.
    joined.insert(joined.begin(), decoded->bytes.begin(), decoded->bytes.end());
  }
  EXPECT_EQ(joined, data);
}

TEST(CApiMacro, EncodeWithTheMacroOptionMakesASequenceOfOne) {
  const std::string text = "Invoice 2024-118, one page";
  const OptionsPtr options = Options({{"macro", "true"}});
  pdf417_symbol* symbol = nullptr;
  ASSERT_EQ(pdf417_encode(options.get(), text.data(), text.size(), &symbol), PDF417_OK);
  const SymbolPtr owned(symbol);
  pdf417_details details{};
  pdf417_symbol_details(symbol, &details);
  EXPECT_EQ(details.macro_index, 0);
  EXPECT_EQ(details.macro_count, 1);
  const auto decoded = ReadSymbol(symbol);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(std::string(decoded->bytes.begin(), decoded->bytes.end()), text);
  EXPECT_EQ(decoded->sequenceIndex, 0);
  EXPECT_EQ(decoded->sequenceSize, 1);

  // Too long for one: the error says where the sequence comes from.
  const auto large = RandomBytes(2000, 1);
  pdf417_symbol* none = nullptr;
  // 2,000 bytes are more than the 1,108 that one symbol can hold at any size or error-correction
  // level.
  EXPECT_EQ(pdf417_encode(options.get(), large.data(), large.size(), &none), PDF417_ERROR_DATA_TOO_LONG);
  EXPECT_EQ(none, nullptr);
  EXPECT_NE(std::string(pdf417_last_error()).find("pdf417_sequence_new"), std::string::npos) << pdf417_last_error();
}

TEST(CApiMacro, TheFileIdIsMadeFromTheDataUnlessGiven) {
  const auto a = RandomBytes(3000, 1), b = RandomBytes(3000, 2);
  const OptionsPtr options = Options({});
  // Returns the file ID as the reader saw it in the first symbol. gtest's ASSERT macros return
  // without a value, so a lambda that returns a string has to use EXPECT.
  auto idOf = [&](const std::vector<std::uint8_t>& data) {
    pdf417_sequence* made = nullptr;
    EXPECT_EQ(pdf417_sequence_new(options.get(), data.data(), data.size(), &made), PDF417_OK);
    const SequencePtr sequence(made);
    pdf417_symbol* symbol = nullptr;
    EXPECT_EQ(pdf417_sequence_symbol(sequence.get(), 0, &symbol), PDF417_OK);
    const SymbolPtr owned(symbol);
    const auto decoded = ReadSymbol(symbol);
    return decoded ? decoded->sequenceId : std::string("unread");
  };
  const std::string first = idOf(a);
  // A file ID goes in groups of three digits, one codeword each, so six characters are two groups.
  EXPECT_EQ(first.size(), 6u);
  EXPECT_EQ(idOf(a), first);
  // Both inputs have the same length and options, so their contents alone must make the IDs
  // differ.
  EXPECT_NE(idOf(b), first);
}

TEST(CApiMacro, RefusalsSayWhy) {
  struct Case {
    const char* name;
    const char* option;
    const char* value;
  };
  const Case bad[] = {
      {"file ID not in threes", "macro-file-id", "1234"},
      {"file ID group past 899", "macro-file-id", "900"},
      {"file ID not digits", "macro-file-id", "12a"},
      {"file ID longer than 30 digits", "macro-file-id", "000000000000000000000000000000000"},
      {"file name not text", "macro-file-name", "caf\xc3\xa9"},
      {"macro not a boolean", "macro", "maybe"},
  };
  for (const Case& c : bad) {
    OptionsPtr options(pdf417_options_new());
    // The setter itself refuses the value, before there is any data to encode.
    EXPECT_EQ(pdf417_options_set(options.get(), c.option, c.value), PDF417_ERROR_INVALID_VALUE) << c.name;
  }

  const OptionsPtr options = Options({{"compaction", "numeric"}});
  std::string digits(5000, '7');
  // One symbol holds at most 2,710 digits, so offset 4,000 lies past the first symbol. The offset
  // in the message therefore has to count from the start of the whole data, not from the start of
  // a symbol's share.
  digits[4000] = 'x';
  pdf417_sequence* made = nullptr;
  EXPECT_EQ(pdf417_sequence_new(options.get(), digits.data(), digits.size(), &made), PDF417_ERROR_DATA_NOT_ENCODABLE);
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(std::string(pdf417_last_error()), "the byte 0x78 at offset 4,000 has no place in numeric compaction");

  const OptionsPtr plain = Options({});
  ASSERT_EQ(pdf417_sequence_new(plain.get(), digits.data(), digits.size(), &made), PDF417_OK);
  const SequencePtr sequence(made);
  pdf417_symbol* symbol = nullptr;
  // The 5,000 characters, nearly all digits, pack at 44 digits in 15 codewords into roughly 1,700
  // codewords. The test relies on that making fewer than eight symbols, so that index 7 is past
  // the end.
  EXPECT_EQ(pdf417_sequence_symbol(sequence.get(), 7, &symbol), PDF417_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(symbol, nullptr);
  // The sequence made above already belongs to its smart pointer, so this call is checked by its
  // status alone and the raw pointer is not wrapped again.
  EXPECT_EQ(pdf417_sequence_new(plain.get(), nullptr, 0, &made), PDF417_ERROR_EMPTY_DATA);
}

}  // namespace
