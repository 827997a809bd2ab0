// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// pdf417_sequence_stream: a Macro PDF417 sequence from a read function, one
// symbol at a time, the same as the one cut from memory.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support/sanitizer.h"
#include "pdf417/pdf417.h"
#include "support/decode.h"
#include "support/c_api_options.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

using pdf417::testing::OptionsPtr;
using pdf417::testing::SequencePtr;
using pdf417::testing::SymbolPtr;

using pdf417::testing::Settings;

// Settings are combined with kSmallModules. Every options object in these tests is made here, so
// the stream and pdf417_sequence_new are compared under the same options.
OptionsPtr Options(const Settings& settings) { return pdf417::testing::MakeOptions(settings, pdf417::testing::kSmallModules); }

// The output of std::mt19937 is fixed by the C++ standard, so a seed gives the same bytes on every
// platform. A longer call with the same seed begins with the bytes of the shorter one:
// RandomBytes(12000, 5) is the start of RandomBytes(20000, 5). The cases with a shorter and a
// longer second reading rely on that.
Bytes RandomBytes(std::size_t length, std::uint32_t seed) {
  std::mt19937 random(seed);
  Bytes bytes(length);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

Bytes ToBytes(const std::string& text) { return {text.begin(), text.end()}; }

// Data in memory as a stream: short reads of an odd size, a read that fails
// after `failAt` bytes of the `failOn`th reading (1 the first), and a second
// reading that may give other data.
struct Source {
  explicit Source(Bytes bytes = {}) : data(std::move(bytes)) {}
  Bytes data;
  Bytes second;  // what the second reading gives, when not empty
  // The most that one read gives, however large the buffer: 20,000 bytes take at least 20 reads,
  // and a further read at the end returns 0.
  std::size_t chunk = 1000;
  // An offset within the reading, not a count of calls. SIZE_MAX is never reached, so by default
  // no read fails.
  std::size_t failAt = SIZE_MAX;
  int failOn = 1;
  bool rewindFails = false;
  std::size_t at = 0;
  // Counted from 1 and raised by RewindSource; it selects both the data of Current() and the
  // reading in which failAt applies.
  int reading = 1;
  // Calls of ReadSource, failed ones included, so 0 proves that the stream was refused before it
  // touched the data.
  int reads = 0;

  // With `second` empty both readings give `data`, the ordinary case of an input that does not
  // change.
  const Bytes& Current() const { return reading > 1 && !second.empty() ? second : data; }
};

// The read function of the tests: the count of bytes written to the buffer, 0 at the end of the
// data, -1 for a failure. The context is the Source, whose position moves on by what was given.
long ReadSource(void* context, unsigned char* buffer, std::size_t size) {
  auto& source = *static_cast<Source*>(context);
  ++source.reads;
  // Tested before any count is worked out: past this line `at` is below failAt in the failing
  // reading, so the subtraction failAt - at further down cannot wrap around.
  if (source.reading == source.failOn && source.at >= source.failAt) return -1;
  const Bytes& data = source.Current();
  std::size_t n = std::min({size, source.chunk, data.size() - source.at});
  // Cuts the last good read short so that exactly failAt bytes go out before the failure. With
  // failAt 10000, a read at 9,500 gives 500 bytes and the next one returns -1, which is why a
  // message can be expected to say 10,000 bytes.
  if (source.reading == source.failOn) n = std::min(n, source.failAt - source.at);
  std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(source.at), n, buffer);
  source.at += n;
  return static_cast<long>(n);
}

int RewindSource(void* context) {
  auto& source = *static_cast<Source*>(context);
  // A refused rewind leaves the position and the reading number as they were.
  if (source.rewindFails) return 1;
  source.at = 0;
  ++source.reading;
  return 0;
}

// What the symbol function saw: each symbol's BMP, details and bytes.
struct Taken {
  std::vector<Bytes> pictures;
  std::vector<pdf417_details> details;
  std::vector<int> indices;
  std::vector<int> counts;  // as the symbol function was told
  Bytes joined;
  // -1 equals no index, so by default the sequence runs to its end.
  int stopAt = -1;  // return 77 at this index
  bool keepPictures = true;
};

// The symbol function of the tests: it copies what it is shown into the Taken behind the context.
// Any result but 0 ends the stream and becomes the result of pdf417_sequence_stream, so 77, 98 and
// 99 tell in a failed test which return was taken.
int TakeSymbol(void* context, const pdf417_symbol* symbol, int index, int count, const unsigned char* data,
               std::size_t size) {
  auto& taken = *static_cast<Taken*>(context);
  // Comes before anything is recorded, so the symbol that stops the sequence is not among the
  // indices: stopAt 2 leaves 0 and 1.
  if (index == taken.stopAt) return 77;
  taken.indices.push_back(index);
  taken.counts.push_back(count);
  pdf417_details details{};
  if (pdf417_symbol_details(symbol, &details) != PDF417_OK) return 99;
  taken.details.push_back(details);
  // The pieces are joined in the order they come; equality with the input then shows that the cuts
  // leave no gap and no overlap.
  taken.joined.insert(taken.joined.end(), data, data + size);
  if (taken.keepPictures) {
    unsigned char* bmp = nullptr;
    std::size_t length = 0;
    if (pdf417_write_memory(symbol, "bmp", &bmp, &length) != PDF417_OK) return 98;
    taken.pictures.emplace_back(bmp, bmp + length);
    pdf417_free(bmp);
  }
  return 0;
}

// Without `rewind` the stream gets a null rewind function and can read only once, which it accepts
// only with macro-segment-count set to false. Reading and rewinding share one Source as their
// context.
int Stream(const pdf417_options* options, Source& source, bool rewind, Taken& taken) {
  return pdf417_sequence_stream(options, ReadSource, rewind ? RewindSource : nullptr, &source, TakeSymbol, &taken);
}

// Empty both when the bytes are no readable one-bit BMP and when no symbol is decoded from the
// picture.
std::optional<pdf417::testing::DecodedSymbol> ReadBmp(const Bytes& bmp) {
  const auto image = pdf417::testing::ReadOneBitBmp(bmp);
  if (!image) return std::nullopt;
  return pdf417::testing::DecodePdf417Symbol(*image);
}

// The stream makes the very symbols that pdf417_sequence_new cuts from the
// same bytes, in order, each with its place; zxing-cpp reads the first and
// the last with the sequence's index, count and file ID.
TEST(CApiStream, MakesTheSymbolsOfTheSequenceInMemory) {
  Bytes mixed = RandomBytes(12000, 5);
  // Runs of 300 digits at 0, 900, ... 11,700, with 600 random bytes between them, so the data
  // keeps changing its kind. The last run ends at 12,000 exactly; another length or step must keep
  // the fill inside the vector.
  for (std::size_t i = 0; i < mixed.size(); i += 900) std::fill_n(mixed.begin() + static_cast<std::ptrdiff_t>(i), 300, '4');
  struct Case {
    const char* name;
    Bytes data;
    Settings settings;
    bool rewind;
    // A floor on the count, so that a case meant to span several symbols cannot pass with a single
    // one.
    int fewestSymbols;
  };
  const Case cases[] = {
      {"random bytes, the defaults", RandomBytes(20000, 1), {}, true, 15},
      {"digits and bytes, columns 9, a file name", mixed, {{"columns", "9"}, {"macro-file-name", "mixed.bin"}}, true, 6},
      {"digits in numeric compaction", Bytes(9000, '8'), {{"compaction", "numeric"}}, true, 3},
      {"text at level 7", ToBytes(std::string(4000, 'Q') + " and some lower case text"), {{"ec-level", "7"}}, true,
       3},
      {"a message that fits one symbol", ToBytes("Invoice 2024-118"), {}, true, 1},
      {"one reading, no count, the file ID given",
       RandomBytes(6000, 2),
       {{"macro-segment-count", "false"}, {"macro-file-id", "017200"}},
       false,
       5},
  };
  for (const Case& c : cases) {
    const OptionsPtr options = Options(c.settings);
    Source source{c.data};
    Taken taken;
    ASSERT_EQ(Stream(options.get(), source, c.rewind, taken), PDF417_OK) << c.name << ": " << pdf417_last_error();
    EXPECT_STREQ(pdf417_last_error(), "") << c.name;
    EXPECT_EQ(taken.joined, c.data) << c.name;

    pdf417_sequence* made = nullptr;
    ASSERT_EQ(pdf417_sequence_new(options.get(), c.data.data(), c.data.size(), &made), PDF417_OK) << c.name;
    const SequencePtr sequence(made);
    int count = 0;
    pdf417_sequence_count(sequence.get(), &count);
    // An assertion, not an expectation: the loop below indexes every vector of `taken` up to
    // `count`.
    ASSERT_EQ(static_cast<int>(taken.pictures.size()), count) << c.name;
    EXPECT_GE(count, c.fewestSymbols) << c.name;
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(taken.indices[static_cast<std::size_t>(i)], i) << c.name;
      EXPECT_EQ(taken.details[static_cast<std::size_t>(i)].macro_index, i) << c.name;
      // Without a rewind function the total is unknown while symbols are made, and both the
      // details and the symbol function's argument give it as 0.
      EXPECT_EQ(taken.details[static_cast<std::size_t>(i)].macro_count, c.rewind ? count : 0) << c.name;
      EXPECT_EQ(taken.counts[static_cast<std::size_t>(i)], c.rewind ? count : 0) << c.name;
      pdf417_symbol* symbol = nullptr;
      ASSERT_EQ(pdf417_sequence_symbol(sequence.get(), i, &symbol), PDF417_OK) << c.name;
      // Takes ownership at once, so the symbol is freed even when an assertion below leaves the
      // test early.
      const SymbolPtr owned(symbol);
      unsigned char* bmp = nullptr;
      std::size_t size = 0;
      ASSERT_EQ(pdf417_write_memory(symbol, "bmp", &bmp, &size), PDF417_OK);
      const bool same = taken.pictures[static_cast<std::size_t>(i)] == Bytes(bmp, bmp + size);
      pdf417_free(bmp);
      // Without a count the symbols differ from the in-memory ones by that field alone.
      if (c.rewind) {
        EXPECT_TRUE(same) << c.name << ": symbol " << i;
      }
    }
    // The two ends of the sequence. With a count of 1 both are symbol 0, which is simply decoded
    // twice.
    for (const int i : {0, count - 1}) {
      const auto decoded = ReadBmp(taken.pictures[static_cast<std::size_t>(i)]);
      ASSERT_TRUE(decoded) << c.name << ": symbol " << i;
      EXPECT_EQ(decoded->sequenceIndex, i) << c.name;
      if (c.rewind) {
        EXPECT_EQ(decoded->sequenceSize, count) << c.name;
      }
      EXPECT_EQ(decoded->sequenceId.size(), 6u) << c.name;
    }
  }
}

// Without a second reading the automatic file ID comes from the first bytes:
// two inputs that differ there get two IDs, and one input always the same.
TEST(CApiStream, OneReadingTakesTheFileIdFromTheFirstBytes) {
  const OptionsPtr options = Options({{"macro-segment-count", "false"}});
  // Runs a new Source through a single reading and decodes the first picture for its file ID.
  auto idOf = [&](const Bytes& data) {
    Source source{data};
    Taken taken;
    EXPECT_EQ(Stream(options.get(), source, false, taken), PDF417_OK) << pdf417_last_error();
    // No symbol at all counts as undecoded, so pictures[0] is read only when it exists.
    const auto decoded = taken.pictures.empty() ? std::nullopt : ReadBmp(taken.pictures[0]);
    return decoded ? decoded->sequenceId : std::string("unread");
  };
  const Bytes a = RandomBytes(5000, 1), b = RandomBytes(5000, 2);
  EXPECT_EQ(idOf(a), idOf(a));
  EXPECT_NE(idOf(a), idOf(b));
  EXPECT_EQ(idOf(a).size(), 6u);
}

// Every way the stream can fail: the code, the words, and how many symbols
// were handed over before it (none where the first reading finds it).
TEST(CApiStream, FailuresSayWhyAndWhen) {
  Bytes digits(6000, '3');
  // The only byte that is not a digit, far enough in that a single reading has already handed over
  // two symbols when it meets it. With two readings the first one finds it, and no symbol is made.
  digits[4000] = 'x';
  struct Case {
    const char* name;
    // A template only: each run works on a copy, because reading changes the position and the
    // counters.
    Source source;
    Settings settings;
    bool rewind;
    int code;
    // Every one of these has to occur somewhere in the last error.
    std::vector<std::string> says;
    std::size_t taken;  // symbols handed over before the failure; SIZE_MAX: some, not none
  };
  Source failsHalfWayFirst{RandomBytes(20000, 3)};
  failsHalfWayFirst.failAt = 10000;
  Source failsHalfWaySecond{RandomBytes(20000, 3)};
  failsHalfWaySecond.failAt = 10000;
  failsHalfWaySecond.failOn = 2;
  // No second reading here, so symbols are made as the data arrives and some are already handed
  // over when the read at 10,000 fails. In the two-reading case with the same failure on the first
  // reading there are none.
  Source failsOneReading{RandomBytes(20000, 3)};
  failsOneReading.failAt = 10000;
  Source failsAtOnce{RandomBytes(20000, 3)};
  failsAtOnce.failAt = 0;
  Source rewindFails{RandomBytes(5000, 4)};
  rewindFails.rewindFails = true;
  // The same length from another seed, so only the contents can give the change away.
  Source changes{RandomBytes(20000, 5)};
  changes.second = RandomBytes(20000, 6);
  // The same seed makes the second reading a true beginning of the first, so the length is all
  // that differs; `longer` is the reverse, with 10,000 bytes past the end of the first reading.
  Source shorter{RandomBytes(20000, 5)};
  shorter.second = RandomBytes(12000, 5);
  Source longer{RandomBytes(20000, 5)};
  longer.second = RandomBytes(30000, 5);
  const Case cases[] = {
      {"a read error on the first reading", failsHalfWayFirst, {}, true, PDF417_ERROR_CANNOT_READ,
       {"the read function failed after 10,000 bytes", "first reading"}, 0},
      {"a read error on the second reading", failsHalfWaySecond, {}, true, PDF417_ERROR_CANNOT_READ,
       {"the read function failed after 1", " symbols"}, SIZE_MAX},
      {"a read error on the one reading", failsOneReading, {{"macro-segment-count", "false"}}, false,
       PDF417_ERROR_CANNOT_READ, {"the read function failed after", " symbols"}, SIZE_MAX},
      {"a read error at once", failsAtOnce, {{"macro-segment-count", "false"}}, false, PDF417_ERROR_CANNOT_READ,
       {"the read function failed after 0 bytes"}, 0},
      {"the rewind fails", rewindFails, {}, true, PDF417_ERROR_CANNOT_READ,
       {"the rewind function failed after the first reading of 5,000 bytes"}, 0},
      {"other bytes on the second reading", changes, {}, true, PDF417_ERROR_CANNOT_READ,
       {"other bytes on its second reading"}, SIZE_MAX},
      {"fewer bytes on the second reading", shorter, {}, true, PDF417_ERROR_CANNOT_READ,
       {"other bytes on its second reading", "symbols counted"}, SIZE_MAX},
      {"more bytes on the second reading", longer, {}, true, PDF417_ERROR_CANNOT_READ,
       {"other bytes on its second reading", "symbols counted"}, SIZE_MAX},
      {"a byte that numeric compaction cannot carry", Source{digits}, {{"compaction", "numeric"}}, true,
       PDF417_ERROR_DATA_NOT_ENCODABLE, {"the byte 0x78 at offset 4,000 has no place in numeric compaction"}, 0},
      {"the same, found on the one reading", Source{digits},
       {{"compaction", "numeric"}, {"macro-segment-count", "false"}}, false, PDF417_ERROR_DATA_NOT_ENCODABLE,
       {"the byte 0x78 at offset 4,000", "after 2 symbols"}, 2},
      {"no data", Source{}, {}, true, PDF417_ERROR_EMPTY_DATA, {"allow-empty"}, 0},
      {"no data, one reading", Source{}, {{"macro-segment-count", "false"}}, false, PDF417_ERROR_EMPTY_DATA,
       {"allow-empty"}, 0},
      {"a count without a second reading", Source{RandomBytes(100, 7)}, {}, false, PDF417_ERROR_INVALID_ARGUMENT,
       {"rewind function", "macro-segment-count"}, 0},
      {"a size too small for the symbols", Source{RandomBytes(5000, 8)}, {{"size", "100x100"}}, true,
       PDF417_ERROR_IMAGE_TOO_SMALL, {"the image 100 x 100", "before the first symbol"}, 0},
      {"a module below a pixel", Source{RandomBytes(100, 8)}, {{"module-width", "1"}, {"ratio", "0.5"}}, true,
       PDF417_ERROR_MODULE_TOO_SMALL, {"one pixel"}, 0},
  };
  for (const Case& c : cases) {
    const OptionsPtr options = Options(c.settings);
    Source source = c.source;
    Taken taken;
    EXPECT_EQ(Stream(options.get(), source, c.rewind, taken), c.code) << c.name << ": " << pdf417_last_error();
    // Copied at once, so that later library calls cannot change the text being searched.
    const std::string error = pdf417_last_error();
    for (const std::string& words : c.says) {
      EXPECT_NE(error.find(words), std::string::npos) << c.name << ": '" << words << "' not in: " << error;
    }
    if (c.taken == SIZE_MAX) {
      EXPECT_GT(taken.indices.size(), 0u) << c.name;
    } else {
      EXPECT_EQ(taken.indices.size(), c.taken) << c.name;
    }
    // Bad arguments have to be found before the first read, since a read would use up the caller's
    // data.
    if (c.code == PDF417_ERROR_INVALID_ARGUMENT) {
      EXPECT_EQ(source.reads, 0) << c.name << ": read before refusing";
    }
  }
}

TEST(CApiStream, ASymbolFunctionThatStopsEndsTheSequenceWithItsCode) {
  const OptionsPtr options = Options({});
  Source source{RandomBytes(20000, 9)};
  Taken taken;
  taken.stopAt = 2;
  EXPECT_EQ(Stream(options.get(), source, true, taken), 77);
  EXPECT_EQ(taken.indices, (std::vector<int>{0, 1}));
  EXPECT_NE(std::string(pdf417_last_error()).find("stopped the sequence at symbol 2 with 77"), std::string::npos)
      << pdf417_last_error();

  // A stop with the reason of the symbol function's own failed call.
  auto failsToWrite = [](void*, const pdf417_symbol* symbol, int, int, const unsigned char*, std::size_t) {
    return pdf417_write_file(symbol, "bmp", "/nonexistent-folder/x.bmp");
  };
  Source again{RandomBytes(3000, 9)};
  EXPECT_EQ(pdf417_sequence_stream(options.get(), ReadSource, RewindSource, &again, failsToWrite, nullptr),
            PDF417_ERROR_CANNOT_WRITE);
  EXPECT_NE(std::string(pdf417_last_error()).find("cannot write \"/nonexistent-folder/x.bmp\""), std::string::npos)
      << pdf417_last_error();
}

TEST(CApiStream, BadArgumentsAreRefused) {
  const OptionsPtr options = Options({});
  Source source{RandomBytes(10, 1)};
  Taken taken;
  EXPECT_EQ(pdf417_sequence_stream(nullptr, ReadSource, RewindSource, &source, TakeSymbol, &taken),
            PDF417_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(pdf417_sequence_stream(options.get(), nullptr, RewindSource, &source, TakeSymbol, &taken),
            PDF417_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(pdf417_sequence_stream(options.get(), ReadSource, RewindSource, &source, nullptr, &taken),
            PDF417_ERROR_INVALID_ARGUMENT);
  EXPECT_STREQ(pdf417_last_error(), "take is NULL");
  // Claims one byte more than the buffer holds, which has to be refused and not taken as a length.
  // It ignores the source, so the count of reads below stays 0.
  auto tooMuch = [](void*, unsigned char*, std::size_t size) { return static_cast<long>(size + 1); };
  EXPECT_EQ(pdf417_sequence_stream(options.get(), tooMuch, RewindSource, &source, TakeSymbol, &taken),
            PDF417_ERROR_INVALID_ARGUMENT);
  EXPECT_NE(std::string(pdf417_last_error()).find("the read function returned"), std::string::npos)
      << pdf417_last_error();
  EXPECT_EQ(source.reads, 0);
  EXPECT_TRUE(taken.indices.empty());
  EXPECT_STREQ(pdf417_error_text(PDF417_ERROR_CANNOT_READ), "cannot read the data");
}

// Bytes made as they are asked for, never held: 1,000,003 bytes of a
// pattern with a period that no symbol boundary shares.
struct Generated {
  std::uint64_t size = 0;
  std::uint64_t at = 0;
  // Counts rewinds, not passes: 1 after a stream that read twice, 0 when it ended within the first
  // reading.
  int readings = 0;
};

// Depends on the offset alone, so CheckSymbol can work out any byte again without the input being
// stored. The product is a 64-bit unsigned one, where wrapping is well defined. Offsets 0, 1 and 2
// give 0, 187 and 119.
std::uint8_t GeneratedByte(std::uint64_t offset) { return static_cast<std::uint8_t>((offset * 2654435761u) >> 13); }

long ReadGenerated(void* context, unsigned char* buffer, std::size_t size) {
  auto& g = *static_cast<Generated*>(context);
  // The smaller value is taken in 64 bits and narrowed only afterwards, so a huge remainder, as in
  // the endless input, is not cut down first.
  const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, g.size - g.at));
  for (std::size_t i = 0; i < n; ++i) buffer[i] = GeneratedByte(g.at + i);
  g.at += n;
  return static_cast<long>(n);
}

int RewindGenerated(void* context) {
  auto& g = *static_cast<Generated*>(context);
  g.at = 0;
  ++g.readings;
  return 0;
}

// What a stream of tens of megabytes was given back, checked byte by byte
// as it comes, without keeping it.
struct Checked {
  // Where in the input the next symbol's bytes must begin.
  std::uint64_t offset = 0;
  int symbols = 0;
  int lastCount = 0;
  bool same = true;
};

int CheckSymbol(void* context, const pdf417_symbol* symbol, int index, int, const unsigned char* data,
                std::size_t size) {
  auto& checked = *static_cast<Checked*>(context);
  pdf417_details details{};
  pdf417_symbol_details(symbol, &details);
  // The number of symbols seen so far is the index expected now, so a skipped, repeated or
  // misplaced symbol shows. Once false, `same` stays false.
  checked.same = checked.same && index == checked.symbols && details.macro_index == index;
  for (std::size_t i = 0; i < size; ++i) checked.same = checked.same && data[i] == GeneratedByte(checked.offset + i);
  checked.offset += size;
  // Overwritten by each symbol; what remains is the count written in the last one, to be compared
  // with the number that really came.
  checked.lastCount = details.macro_count;
  ++checked.symbols;
  return 0;
}

using pdf417::testing::UnderSanitizer;

// The highest resident size of the whole process so far, in kilobytes on Linux. It never falls, so
// the difference of two calls is how far the peak rose between them, even if the memory has been
// freed since.
long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// 40 MB through both readings: the peak memory grows by far less than the
// input, and every byte comes back in its place.
TEST(CApiStream, MemoryStaysBoundedWhateverTheInput) {
  const OptionsPtr options = Options({{"compaction", "byte"}, {"ec-level", "2"}});
  // 40 x 1,048,576 = 41,943,040 bytes.
  Generated input{40u << 20};
  Checked checked;
  const long before = PeakKilobytes();
  ASSERT_EQ(pdf417_sequence_stream(options.get(), ReadGenerated, RewindGenerated, &input, CheckSymbol, &checked),
            PDF417_OK)
      << pdf417_last_error();
  const long grown = PeakKilobytes() - before;
  // One rewind, so the data was read exactly twice.
  EXPECT_EQ(input.readings, 1);
  EXPECT_EQ(checked.offset, input.size);
  EXPECT_TRUE(checked.same);
  // More than 35,000 symbols for 41,943,040 bytes means fewer than 1,199 bytes a symbol on
  // average.
  EXPECT_GT(checked.symbols, 35000);
  EXPECT_EQ(checked.lastCount, checked.symbols);
  // Placed after the checks of the contents, so those still count under a sanitizer and only the
  // memory bound is skipped.
  if (UnderSanitizer()) GTEST_SKIP() << "a sanitizer keeps freed memory: the peak grew by " << grown << " KB";
  // 16 MB against 40 MB of input: a stream that gathered its whole input would go over it.
  EXPECT_LT(grown, 16 * 1024) << "kilobytes";
}

// More than 99,999 symbols' worth is refused after the first reading has
// gone one symbol past the most, before any symbol is made.
TEST(CApiStream, MoreThanASequenceHoldsIsRefusedBeforeTheFirstSymbol) {
  // Level 8 spends 2 << 8 = 512 codewords of each symbol on error correction, which leaves less
  // room for data and brings the limit on symbols within fewer bytes.
  const OptionsPtr options = Options({{"compaction", "byte"}, {"ec-level", "8"}});
  Generated input{UINT64_MAX};  // endless
  Checked checked;
  EXPECT_EQ(pdf417_sequence_stream(options.get(), ReadGenerated, RewindGenerated, &input, CheckSymbol, &checked),
            PDF417_ERROR_DATA_TOO_LONG);
  EXPECT_NE(std::string(pdf417_last_error()).find("more than the 99,999 symbols"), std::string::npos)
      << pdf417_last_error();
  // No rewind took place, so the refusal came during the first reading. An endless input would
  // never finish that reading, so the stream has to stop on its own count.
  EXPECT_EQ(input.readings, 0);
  EXPECT_EQ(checked.symbols, 0);
  // At most 110,800,000 bytes, a product that still fits a 32-bit unsigned number.
  EXPECT_LT(input.at, 100000u * 1108) << "read far past the sequence's most";
}

}  // namespace
