// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "encoder/encode_data.h"
#include "encoder/error_correction.h"
#include "encoder/macro_sequence.h"
#include "support/symbol_pixels.h"

namespace pdf417 {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Codewords = std::vector<std::uint16_t>;

// Tests splitting a message over linked symbols, from the control block in one symbol up to whole
// files. MacroControl cases go through EncodeData and compare the codewords just before the error
// correction. MacroSequence cases split data held in memory, then paint, decode and join the
// symbols in index order. MacroSplitter cases pull the same data through a reader callback, which
// must be rewound between CountMacroSymbols and the splitter because both consume it. Requests,
// views and readers refer to the tests' local data, which has to outlive them.
std::span<const std::uint8_t> View(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

Bytes RandomBytes(std::size_t length, std::uint32_t seed) {
  // The standard fixes the output of mt19937 for a given seed, so a failure repeats with the same
  // bytes on every platform.
  std::mt19937 random(seed);
  Bytes bytes(length);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

// The codewords between the pad codewords and the error correction.
Codewords Tail(const SymbolCodewords& symbol, int ecLevel, std::size_t count) {
  const int end = symbol.codewordCount - ErrorCorrectionCodewords(ecLevel);
  Codewords tail;
  // A count larger than the data region is cut to start at codeword 0 instead of indexing below
  // the array.
  for (int i = std::max(0, end - static_cast<int>(count)); i < end; ++i) tail.push_back(symbol.codewords[static_cast<std::size_t>(i)]);
  return tail;
}

TEST(MacroControl, BlockFieldsStandAfterThePads) {
  struct Case {
    const char* name;
    MacroControl control;
    Codewords block;
  };
  // The 1 put before the five digits keeps their leading zeros. For the largest index, 199998 =
  // 222 * 900 + 198, and for the count 99999, 199999 = 222 * 900 + 199. The file ID goes in as one
  // codeword for three digits, so "017053" becomes 17, 53. A count of 0 or an empty name writes no
  // field, and 922 closes the last symbol.
  const Case cases[] = {
      // 100003 = 111 * 900 + 103: the index as five digits in numeric compaction.
      {"index and file ID", {3, "017053", 0, "", false}, {928, 111, 103, 17, 53}},
      {"first, last", {0, "000", 0, "", true}, {928, 111, 100, 0, 922}},
      {"segment count", {4, "899", 5, "", true}, {928, 111, 104, 899, 923, 1, 111, 105, 922}},
      // F I L E, ps ., T X T, pad.
      {"file name", {0, "123456789", 0, "FILE.TXT", false},
       {928, 111, 100, 123, 456, 789, 923, 0, 158, 334, 887, 593, 599}},
      {"largest index and count", {99998, "001", 99999, "", true}, {928, 222, 198, 1, 923, 1, 222, 199, 922}},
  };
  for (const Case& c : cases) {
    EncodeRequest request;
    const std::string data = "PDF417";
    request.data = View(data);
    request.ecLevel = 2;
    request.columns = 3;
    request.macro = &c.control;
    SymbolCodewords symbol;
    const EncodeResult result = EncodeData(request, symbol);
    ASSERT_EQ(result.status, EncodeStatus::kOk) << c.name;
    // One for the length descriptor and four for "PDF417" in text compaction; pads are not
    // counted.
    EXPECT_EQ(result.dataCodewords, static_cast<int>(1 + 4 + c.block.size())) << c.name;
    EXPECT_EQ(Tail(symbol, 2, c.block.size()), c.block) << c.name;
    // The data first, then pads up to the block.
    EXPECT_EQ(Codewords(symbol.codewords.begin() + 1, symbol.codewords.begin() + 5),
              (Codewords{453, 178, 121, 239}))
        << c.name;
    // The descriptor counts itself, the data, the pads and the block, so taking away the known
    // parts leaves the pads. With none left the range below is empty and the check passes.
    const int pads = symbol.codewords[0] - 5 - static_cast<int>(c.block.size());
    EXPECT_TRUE(std::all_of(symbol.codewords.begin() + 5, symbol.codewords.begin() + 5 + pads,
                            [](std::uint16_t cw) { return cw == 900; }))
        << c.name;
  }
}

TEST(MacroControl, FieldsThatCannotBeWrittenAreRefused) {
  struct Case {
    const char* name;
    MacroControl control;
  };
  // Each case breaks one limit. Indexes count from 0, so a count must be at least the index plus
  // one, and both must fit in five digits. A file ID group stops at 899 because codewords from 900
  // up are mode and control codewords.
  const Case cases[] = {
      {"index 99999", {99999, "000", 0, "", true}},   {"negative index", {-1, "000", 0, "", true}},
      {"no file ID", {0, "", 0, "", true}},           {"file ID not in threes", {0, "0001", 0, "", true}},
      {"file ID group past 899", {0, "900", 0, "", true}}, {"file ID not digits", {0, "12a", 0, "", true}},
      {"count not past the index", {3, "000", 3, "", true}}, {"count 100000", {0, "000", 100000, "", true}},
      {"file name not text", {0, "000", 0, "caf\xe9", true}},
  };
  for (const Case& c : cases) {
    EncodeRequest request;
    request.macro = &c.control;
    SymbolCodewords symbol;
    EXPECT_EQ(EncodeData(request, symbol).status, EncodeStatus::kInvalidMacro) << c.name;
  }
}

// Builds a request without data or macro block, since MacroSequence and MacroSplitter are given
// the data and options separately. An ecLevel of -1 leaves the level to the encoder.
EncodeRequest Settings(int ecLevel, int columns, Compaction compaction = Compaction::kAuto) {
  EncodeRequest settings;
  settings.ecLevel = ecLevel;
  settings.columns = columns;
  settings.compaction = compaction;
  return settings;
}

TEST(MacroSequence, ABinaryFileReadBackSymbolBySymbol) {
  const Bytes file = RandomBytes(100 * 1024, 11);
  MacroOptions options;
  options.fileId = "123456";
  options.fileName = "big.bin";
  const MacroSequence sequence(Settings(-1, 20), options, file);
  ASSERT_EQ(sequence.status().status, EncodeStatus::kOk);
  // In byte compaction five codewords carry six bytes, so 928 codewords hold fewer than 1114
  // bytes, and 102,400 bytes need more than 90 symbols.
  ASSERT_GT(sequence.Count(), 90);
  Bytes joined;
  for (int i = 0; i < sequence.Count(); ++i) {
    SymbolCodewords symbol;
    const EncodeResult result = sequence.Encode(i, symbol);
    ASSERT_EQ(result.status, EncodeStatus::kOk) << i;
    // The level has to come from the result: the settings say -1, and the painter needs the level
    // really used.
    const auto decoded = testing::DecodePdf417Symbol(testing::PaintSymbol(symbol, result.ecLevel));
    ASSERT_TRUE(decoded) << i;
    EXPECT_EQ(decoded->sequenceIndex, i);
    EXPECT_EQ(decoded->sequenceSize, sequence.Count()) << i;
    EXPECT_EQ(decoded->sequenceId, "123456") << i;
    joined.insert(joined.end(), decoded->bytes.begin(), decoded->bytes.end());
  }
  EXPECT_EQ(joined, file);
}

TEST(MacroSequence, EveryCompactionReadsBackAcrossSymbols) {
  struct Case {
    const char* name;
    Compaction compaction;
    int ecLevel;
    std::string data;
  };
  std::string digits, text;
  // The i / 13 term shifts the ten-digit cycle by one every 13 digits: i = 13 gives (91 + 1) % 10
  // = 2, not 1. A lost or swapped piece is then less likely to go unseen.
  for (int i = 0; i < 6000; ++i) digits += static_cast<char>('0' + (i * 7 + i / 13) % 10);
  const std::string line = "Line 12: the Quick brown FOX, 3.5 km/h!\n";
  for (int i = 0; i < 3000; ++i) text += line[static_cast<std::size_t>(i) % line.size()];
  const Case cases[] = {
      {"numeric ends before the block", Compaction::kNumeric, 1, digits},
      {"text ends before the block", Compaction::kText, 3, text},
      {"auto over text", Compaction::kAuto, -1, text},
      {"bytes", Compaction::kByte, 2, text.substr(0, 2500)},
  };
  for (const Case& c : cases) {
    MacroOptions options;
    options.fileId = "314159";
    options.fileName = "part.txt";
    const MacroSequence sequence(Settings(c.ecLevel, 8, c.compaction), options, View(c.data));
    ASSERT_EQ(sequence.status().status, EncodeStatus::kOk) << c.name;
    ASSERT_GT(sequence.Count(), 1) << c.name;
    std::string joined;
    for (int i = 0; i < sequence.Count(); ++i) {
      SymbolCodewords symbol;
      const EncodeResult result = sequence.Encode(i, symbol);
      ASSERT_EQ(result.status, EncodeStatus::kOk) << c.name << " " << i;
      // Each symbol is decoded by itself, so it must set up its own compaction mode; nothing
      // carries over from the symbol before.
      const auto decoded = testing::DecodePdf417Symbol(testing::PaintSymbol(symbol, result.ecLevel));
      ASSERT_TRUE(decoded) << c.name << " " << i;
      EXPECT_EQ(decoded->sequenceIndex, i) << c.name;
      EXPECT_EQ(decoded->sequenceSize, sequence.Count()) << c.name;
      joined.append(decoded->bytes.begin(), decoded->bytes.end());
    }
    EXPECT_EQ(joined, c.data) << c.name;
  }
}

TEST(MacroSequence, OneSymbolIsTheFirstAndTheLast) {
  const std::string text = "HELLO MACRO";
  MacroOptions options;
  options.fileId = "000001";
  options.segmentCount = false;
  const MacroSequence sequence(Settings(2, 4), options, View(text));
  ASSERT_EQ(sequence.status().status, EncodeStatus::kOk);
  ASSERT_EQ(sequence.Count(), 1);
  SymbolCodewords symbol;
  ASSERT_EQ(sequence.Encode(0, symbol).status, EncodeStatus::kOk);
  // No count field: the terminator alone says that this is the last.
  EXPECT_EQ(Tail(symbol, 2, 6), (Codewords{928, 111, 100, 0, 1, 922}));
  const auto decoded = testing::DecodePdf417Symbol(testing::PaintSymbol(symbol, 2));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(std::string(decoded->bytes.begin(), decoded->bytes.end()), text);
  EXPECT_EQ(decoded->sequenceIndex, 0);
  // With no count in the block, a size of 1 can only follow from index 0 together with the
  // terminator.
  EXPECT_EQ(decoded->sequenceSize, 1);
}

TEST(MacroSequence, EachSymbolButTheLastIsFull) {
  struct Case {
    const char* name;
    Compaction compaction;
    int ecLevel;
    int columns;
    bool digits;
  };
  const Case cases[] = {
      {"bytes, level 4", Compaction::kByte, 4, 10, false},
      {"auto over digits, level 1", Compaction::kAuto, 1, 30, true},
      {"numeric, level 0", Compaction::kNumeric, 0, 5, true},
      {"auto over bytes, recommended level", Compaction::kAuto, -1, 12, false},
  };
  for (const Case& c : cases) {
    Bytes data = RandomBytes(9000, 5);
    if (c.digits) {
      for (auto& b : data) b = static_cast<std::uint8_t>('0' + b % 10);
    }
    MacroOptions options;
    options.fileId = "042";
    const EncodeRequest settings = Settings(c.ecLevel, c.columns, c.compaction);
    const MacroSequence sequence(settings, options, data);
    ASSERT_EQ(sequence.status().status, EncodeStatus::kOk) << c.name;
    std::size_t total = 0;
    for (int i = 0; i < sequence.Count(); ++i) {
      const auto segment = sequence.Segment(i);
      total += segment.size();
      // The last segment holds whatever is left, and no byte follows it to lengthen it with.
      if (i + 1 == sequence.Count()) continue;
      // One byte more does not fit at these settings (the level not lowered).
      const Bytes longer(segment.begin(), segment.end() + 1);
      // Repeats the block that the sequence writes for this symbol, with its count and without a
      // terminator, so that the longer segment competes for the same room.
      const MacroControl control{i, "042", sequence.Count(), "", false};
      EncodeRequest request = settings;
      request.data = longer;
      request.macro = &control;
      SymbolCodewords symbol;
      const EncodeResult result = EncodeData(request, symbol);
      const EncodeResult fitting = sequence.Encode(i, symbol);
      // At a fixed level the extra byte must be too long. At the recommended level the encoder may
      // still squeeze it in by lowering the level, which counts as not fitting.
      EXPECT_TRUE(result.status == EncodeStatus::kTooLong || result.ecLevel < fitting.ecLevel) << c.name << " " << i;
    }
    EXPECT_EQ(total, data.size()) << c.name;
  }
}

TEST(MacroSplitter, StreamsTheSameSymbolsWithBoundedLookAhead) {
  Bytes file = RandomBytes(30000, 17);
  // The length must be a multiple of 1000, or the iterator would step past the end. The runs make
  // automatic compaction switch modes, so segments differ in length.
  for (auto it = file.begin(); it != file.end(); it += 1000) std::fill(it, it + 300, '7');  // digit runs
  MacroOptions options;
  options.fileId = "555";
  const EncodeRequest settings = Settings(3, 9);
  const MacroSequence sequence(settings, options, file);
  ASSERT_EQ(sequence.status().status, EncodeStatus::kOk);

  std::size_t read = 0;
  const MacroReader reader = [&](std::uint8_t* buffer, std::size_t size) {
    // Handing out at most 777 bytes a call forces short reads, which must not be taken for the end
    // of the data; only 0 means that.
    const std::size_t n = std::min({size, file.size() - read, std::size_t{777}});
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(read), n, buffer);
    read += n;
    return n;
  };
  const MacroCount count = CountMacroSymbols(settings, options, reader);
  ASSERT_EQ(count.result.status, EncodeStatus::kOk);
  EXPECT_EQ(count.symbols, sequence.Count());

  // Counting has used up the reader, so it goes back to the start for the splitter.
  read = 0;
  MacroSplitter splitter(settings, options, reader, count.symbols);
  std::size_t written = 0;
  while (!splitter.Done()) {
    // Taken before Next, which moves the index on to the following symbol.
    const int index = splitter.NextIndex();
    SymbolCodewords streamed, direct;
    ASSERT_EQ(splitter.Next(streamed).status, EncodeStatus::kOk) << index;
    ASSERT_EQ(sequence.Encode(index, direct).status, EncodeStatus::kOk) << index;
    ASSERT_EQ(streamed.codewordCount, direct.codewordCount) << index;
    EXPECT_TRUE(std::equal(streamed.codewords.begin(), streamed.codewords.begin() + streamed.codewordCount,
                           direct.codewords.begin()))
        << index;
    written += splitter.LastSegment().size();
    // What was read but not yet put into a symbol is the look-ahead, and it must stay within the
    // window however long the file is.
    EXPECT_LE(read - written, kMacroWindow) << index;
  }
  EXPECT_EQ(splitter.NextIndex(), sequence.Count());
  EXPECT_EQ(written, file.size());
}

TEST(MacroSplitter, AStreamThatDiffersFromItsCountIsStopped) {
  const Bytes file = RandomBytes(5000, 3);
  MacroOptions options;
  options.fileId = "001";
  std::size_t read = 0;
  const MacroReader reader = [&](std::uint8_t* buffer, std::size_t size) {
    const std::size_t n = std::min(size, file.size() - read);
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(read), n, buffer);
    read += n;
    return n;
  };
  const MacroCount count = CountMacroSymbols(Settings(2, 10), options, reader);
  ASSERT_EQ(count.result.status, EncodeStatus::kOk);
  read = 0;
  // If the count were 7, the splitter would be told 6: indexes 0 to 4 succeed, and 5, due to be
  // the last, fails because data remains. NextIndex then stays at 5 = 7 - 2. The loop ends only
  // because a failure also makes Done true.
  MacroSplitter splitter(Settings(2, 10), options, reader, count.symbols - 1);
  SymbolCodewords symbol;
  EncodeResult result;
  while (!splitter.Done()) result = splitter.Next(symbol);
  EXPECT_EQ(result.status, EncodeStatus::kInvalidMacro);
  // The symbol that the short count would make the last is not the last.
  EXPECT_EQ(splitter.NextIndex(), count.symbols - 2);
}

TEST(MacroSequence, ErrorsSayWhere) {
  MacroOptions options;
  options.fileId = "001";
  std::string text(5000, 'a');
  text[4321] = '\x01';
  const MacroSequence textOnly(Settings(2, 10, Compaction::kText), options, View(text));
  EXPECT_EQ(textOnly.status().status, EncodeStatus::kNotEncodable);
  // The offset is relative to the whole message, not the segment: at two characters a codeword, no
  // symbol reaches as far as 4321.
  EXPECT_EQ(textOnly.status().badOffset, 4321u);

  // At least 11 columns allow at most 84 rows: 90 rows hold nothing.
  EncodeRequest tall = Settings(2, 11);
  tall.minimumRows = 90;
  const MacroSequence none(tall, options, View(text));
  EXPECT_EQ(none.status().status, EncodeStatus::kTooLong);

  // More than 99,999 symbols: refused, but counted. Byte compaction puts as
  // many bytes in every full symbol.
  const EncodeRequest small = Settings(8, 30, Compaction::kByte);
  const Bytes sample(5000, 0x55);
  // 5000 bytes overfill one symbol at this level, so segment 0 is a full one and its size holds
  // for each full symbol.
  const std::size_t perSymbol = MacroSequence(small, options, sample).Segment(0).size();
  std::size_t given = 0;
  // 99,999 full symbols and one byte more, which needs symbol 100,000. The reader below makes the
  // bytes up as it goes, so none of this is held in memory.
  const std::size_t size = 99999 * perSymbol + 1;
  const MacroReader endless = [&](std::uint8_t* buffer, std::size_t n) {
    n = std::min(n, size - given);
    std::fill_n(buffer, n, 0x55);
    given += n;
    return n;
  };
  const MacroCount count = CountMacroSymbols(small, options, endless);
  EXPECT_EQ(count.result.status, EncodeStatus::kTooLong);
  EXPECT_EQ(count.symbols, 100000);

  options.fileId = "1";
  EXPECT_EQ(MacroSequence(Settings(2, 10), options, View(text)).status().status, EncodeStatus::kInvalidMacro);
}

}  // namespace
}  // namespace pdf417
