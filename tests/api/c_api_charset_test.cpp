// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// Text in character sets through the C API: what zxing-cpp reads back (the
// text, and whether it met an ECI), the ECI in the details, zint's modules
// after each form of ECI, and refusals that say where the text goes wrong.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "pdf417/pdf417.h"
#include "support/bwipjs.h"
#include "support/c_api_options.h"
#include "support/decode.h"
#include "support/symbol_reading.h"
#include "support/scripts.h"
#include "support/zint_rows.h"

namespace {

using pdf417::testing::OptionsPtr;
using pdf417::testing::SequencePtr;
using pdf417::testing::SymbolPtr;
using pdf417::testing::Settings;

OptionsPtr Options(const Settings& settings) { return pdf417::testing::MakeOptions(settings, pdf417::testing::kSmallModules); }

SymbolPtr Encode(const OptionsPtr& options, const std::string& data) {
  pdf417_symbol* symbol = nullptr;
  EXPECT_EQ(pdf417_encode(options.get(), data.data(), data.size(), &symbol), PDF417_OK) << pdf417_last_error();
  return SymbolPtr(symbol);
}

using pdf417::testing::ReadSymbol;

std::vector<unsigned char> Bmp(const pdf417_symbol* symbol) { return pdf417::testing::PictureBytes(symbol, "bmp"); }

TEST(CApiCharset, ZxingCppReadsEveryScriptInEverySetThatHoldsIt) {
  for (const auto& script : pdf417::testing::kScripts) {
    std::vector<std::pair<std::string, int>> ways = {{"auto", script.autoEci}, {"utf-8", 26}};
    if (script.set) ways.emplace_back(script.set, script.setEci);
    for (const auto& [charset, eci] : ways) {
      SCOPED_TRACE(std::string(script.name) + " in " + charset);
      const OptionsPtr options = Options({{"charset", charset.c_str()}});
      const SymbolPtr symbol = Encode(options, script.text);
      ASSERT_TRUE(symbol);
      pdf417_details details{};
      ASSERT_EQ(pdf417_symbol_details_sized(symbol.get(), &details, sizeof details), PDF417_OK);
      EXPECT_EQ(details.eci, eci);
      const auto read = ReadSymbol(symbol.get());
      ASSERT_TRUE(read);
      EXPECT_TRUE(read->hasEci);
      EXPECT_EQ(read->text, script.text);
    }
  }
}

// GB 18030 has ECI 32, which zxing-cpp reads as no set it knows: its bytes
// are those of the standard's double-byte codes (GB 2312 in GB 18030).
TEST(CApiCharset, Gb18030WritesItsCodes) {
  const OptionsPtr options = Options({{"charset", "gb18030"}});
  const SymbolPtr symbol = Encode(options, "\u4f60\u597d\uff0c\u4e16\u754c");
  pdf417_details details{};
  pdf417_symbol_details_sized(symbol.get(), &details, sizeof details);
  EXPECT_EQ(details.eci, 32);
  const auto read = ReadSymbol(symbol.get());
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->hasEci);
  EXPECT_EQ(read->bytes, (std::vector<std::uint8_t>{0xc4, 0xe3, 0xba, 0xc3, 0xa3, 0xac, 0xca, 0xc0, 0xbd, 0xe7}));
}

TEST(CApiCharset, AsciiGetsAnEciOnlyWhenAskedFor) {
  struct Case {
    const char* charset;
    const char* eciForAscii;
    int eci;
  } const cases[] = {{"auto", "false", -1}, {"iso-8859-2", "false", -1}, {"shift_jis", "false", -1},
                     {"auto", "true", 3},   {"iso-8859-2", "true", 4},  {"utf-16be", "false", 25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.charset) + " eci-for-ascii " + c.eciForAscii);
    const OptionsPtr options = Options({{"charset", c.charset}, {"eci-for-ascii", c.eciForAscii}});
    const SymbolPtr symbol = Encode(options, "Invoice 2024-117, total 41.50");
    pdf417_details details{};
    ASSERT_EQ(pdf417_symbol_details_sized(symbol.get(), &details, sizeof details), PDF417_OK);
    EXPECT_EQ(details.eci, c.eci);
    const auto read = ReadSymbol(symbol.get());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->hasEci, c.eci >= 0);
    EXPECT_EQ(read->text, "Invoice 2024-117, total 41.50");
  }
}

// An ECI that is no character set leaves the bytes as they stand.
TEST(CApiCharset, EciWritesTheNumberAndLeavesTheBytes) {
  for (const char* eci : {"0", "899", "900", "810899", "810900", "811799"}) {
    SCOPED_TRACE(eci);
    const OptionsPtr options = Options({{"eci", eci}});
    const SymbolPtr symbol = Encode(options, "AB\xe9");
    const auto read = ReadSymbol(symbol.get());
    ASSERT_TRUE(read);
    // zxing-cpp notes only the ECIs of one codeword; the bytes read right
    // show that it took the longer forms' codewords as the ECI.
    EXPECT_EQ(read->hasEci, std::stoi(eci) < 900);
    EXPECT_EQ(read->bytes, (std::vector<std::uint8_t>{'A', 'B', 0xe9}));
    pdf417_details details{};
    pdf417_symbol_details_sized(symbol.get(), &details, sizeof details);
    EXPECT_EQ(details.eci, std::stoi(eci));
  }
  OptionsPtr options(pdf417_options_new());
  EXPECT_EQ(pdf417_options_set(options.get(), "eci", "811800"), PDF417_ERROR_INVALID_VALUE);
  EXPECT_EQ(pdf417_options_set(options.get(), "eci", "-1"), PDF417_ERROR_INVALID_VALUE);
}

// Each of the three forms of ECI at its ends, and sets, on data with one best
// plan (capitals, digits, or bytes text cannot carry), so that the modules
// are zint's and bwip-js's at the same level and columns: the ECI comes
// first, then the latch, and capitals go on in text with none. ECI 0 is not
// here: zint takes 0 for no ECI.
TEST(CApiCharset, EachFormOfEciIsZintsAndBwipJsModules) {
  struct Case {
    const char* name;
    const char* option;  // eci or charset
    const char* value;
    std::string text;
    std::string set;  // the text in the set, where it is not bytes as given
    int eci;
    std::vector<int> first;  // the ECI's codewords, after the length descriptor
    int level, columns;
    const std::string& Bytes() const { return set.empty() ? text : set; }  // what the others get after the ECI
  } const cases[] = {
      {"927, capitals", "eci", "3", "PDFSYMBOLWITHANECI", "", 3, {927, 3}, 2, 3},
      {"927, utf-8 kanji", "charset", "utf-8", "\u6771\u4eac\u90fd", "\xe6\x9d\xb1\xe4\xba\xac\xe9\x83\xbd", 26,
       {927, 26}, 1, 2},
      {"927, iso-8859-2", "charset", "iso-8859-2", "\u017d\u0164\u010c\u0158\u0160", "\xae\xab\xc8\xd8\xa9", 4,
       {927, 4}, 3, 4},
      {"927, shift_jis", "charset", "shift_jis", "\u6771\u4eac", "\x93\x8c\x8b\x9e", 20, {927, 20}, 2, 2},
      {"927 at its end, digits", "eci", "899", "31415926535897932384626433", "", 899, {927, 899}, 4, 5},
      {"926 at its start, capitals", "eci", "900", "THEQUICKBROWNFOX", "", 900, {926, 0, 0}, 0, 1},
      {"926 at its end, bytes", "eci", "810899", "\x80\xff\x9c\xe9\x81\xc3\xa0", "", 810899, {926, 899, 899}, 2, 6},
      {"925 at its start, digits", "eci", "810900", std::string(44, '7'), "", 810900, {925, 0}, 5, 3},
      {"925 at its end, bytes", "eci", "811799", std::string(12, '\xf0'), "", 811799, {925, 899}, 3, 2},
  };
#ifdef PDF417_NODE_PATH
  std::vector<std::string> lines;
  for (const Case& c : cases) lines.push_back(pdf417::testing::BwipJsLine(c.columns, c.Bytes(), c.eci, c.level));
  const std::vector<std::vector<std::string>> bwip = pdf417::testing::BwipJsRows("pdf417", lines);
  ASSERT_EQ(bwip.size(), std::size(cases));
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OptionsPtr options = Options({{c.option, c.value}, {"ec-level", std::to_string(c.level)},
                                        {"columns", std::to_string(c.columns)}});
    const SymbolPtr symbol = Encode(options, c.text);
    ASSERT_TRUE(symbol);
    pdf417_details details{};
    ASSERT_EQ(pdf417_symbol_details_sized(symbol.get(), &details, sizeof details), PDF417_OK);
    EXPECT_EQ(details.eci, c.eci);
    unsigned short* codewords = nullptr;
    std::size_t count = 0;
    ASSERT_EQ(pdf417_symbol_codewords(symbol.get(), &codewords, &count), PDF417_OK);
    const std::vector<int> cw(codewords, codewords + count);
    pdf417_free(codewords);
    ASSERT_GT(cw.size(), c.first.size() + 1);
    EXPECT_EQ(std::vector<int>(cw.begin() + 1, cw.begin() + 1 + static_cast<long>(c.first.size())), c.first);
    const std::vector<std::string> zint = pdf417::testing::ZintRows(BARCODE_PDF417, c.Bytes(), c.columns, c.eci, c.level);
    ASSERT_FALSE(zint.empty());
    EXPECT_EQ(pdf417::testing::SymbolRows(symbol.get()), zint);
#ifdef PDF417_NODE_PATH
    EXPECT_EQ(pdf417::testing::SymbolRows(symbol.get()), bwip[static_cast<std::size_t>(&c - cases)]) << "bwip-js";
#endif
  }
}

TEST(CApiCharset, RefusesTextItCannotCarryAndSaysWhere) {
  struct Case {
    const char* name;
    const char* charset;
    std::string text;
    std::string message;
  } const cases[] = {
      {"lacking", "iso-8859-2", "Gr\u00fc\u00dfe \u00e0 14", "U+00E0 \"\u00e0\" at offset 8 (character 6) is not in iso-8859-2"},
      {"lacking_cjk", "shift_jis", "\u6771\u4eac\uac00", "U+AC00 \"\uac00\" at offset 6 (character 2) is not in shift_jis"},
      {"stray", "utf-8", "ab\x80", "the byte 0x80 at offset 2 (character 2)"},
      {"truncated", "auto", "\u00e9t\xc3", "the byte 0xc3 at offset 3 (character 2)"},
      {"overlong", "iso-8859-1", "a\xc0\xaf", "the byte 0xc0 at offset 1 (character 1)"},
      {"surrogate", "utf-8", "\xed\xa0\x80", "the byte 0xed at offset 0 (character 0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OptionsPtr options = Options({{"charset", c.charset}});
    pdf417_symbol* symbol = nullptr;
    EXPECT_EQ(pdf417_encode(options.get(), c.text.data(), c.text.size(), &symbol), PDF417_ERROR_DATA_NOT_ENCODABLE);
    EXPECT_EQ(symbol, nullptr);
    EXPECT_NE(std::string(pdf417_last_error()).find(c.message), std::string::npos) << pdf417_last_error();
  }
  const OptionsPtr both = Options({{"charset", "utf-8"}, {"eci", "26"}});
  pdf417_symbol* symbol = nullptr;
  EXPECT_EQ(pdf417_encode(both.get(), "x\u00e9", 3, &symbol), PDF417_ERROR_INVALID_VALUE);
}

// Every symbol of a sequence starts with the ECI, so that a reader that
// joins them, or reads one alone, has it; the cuts fall between characters,
// so the texts of the symbols read one by one make the whole text.
TEST(CApiCharset, AMacroSequenceWithAnEciReadsBackJoined) {
  std::string text;
  for (int i = 0; i < 240; ++i) text += "\u6771\u4eac " + std::to_string(i) + " \u3053\u3093 \u03a9\u0416 ";
  // Characters outside the BMP, two UTF-16 code units each, throughout.
  std::string emoji;
  for (int i = 0; i < 700; ++i) emoji += i % 5 ? "\U0001F600" : "a";
  struct Case {
    const char* charset;
    int eci;
    std::string text;
  } const cases[] = {
      {"utf-8", 26, text + "\u00e9\U0001F600"}, {"shift_jis", 20, text}, {"euc-kr", 30, "\uc548\ub155 " + text},
      {"utf-16be", 25, text + "\u00e9\U0001F600"}, {"utf-16be", 25, "\U0001F600" + emoji},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charset);
    const OptionsPtr options = Options({{"charset", c.charset}, {"columns", "7"}, {"ec-level", "2"}});
    pdf417_sequence* made = nullptr;
    ASSERT_EQ(pdf417_sequence_new(options.get(), c.text.data(), c.text.size(), &made), PDF417_OK) << pdf417_last_error();
    const SequencePtr sequence(made);
    int count = 0;
    ASSERT_EQ(pdf417_sequence_count(sequence.get(), &count), PDF417_OK);
    ASSERT_GT(count, 2);
    std::string eachAlone;
    for (int i = 0; i < count; ++i) {
      pdf417_symbol* one = nullptr;
      ASSERT_EQ(pdf417_sequence_symbol(sequence.get(), i, &one), PDF417_OK) << pdf417_last_error();
      const SymbolPtr symbol(one);
      pdf417_details details{};
      pdf417_symbol_details_sized(symbol.get(), &details, sizeof details);
      EXPECT_EQ(details.eci, c.eci);
      const auto read = ReadSymbol(symbol.get());
      ASSERT_TRUE(read) << "symbol " << i;
      EXPECT_TRUE(read->hasEci);
      EXPECT_EQ(read->sequenceIndex, i);
      eachAlone += read->text;
    }
    EXPECT_EQ(eachAlone, c.text);
  }
}

// A stream of text is converted as it is read, in pieces that cut its
// characters, and every symbol has the set's ECI.
struct Pieces {
  std::string text;
  std::size_t at = 0;
  std::vector<std::string> read;  // the text of each symbol taken
};

long ReadPieces(void* context, unsigned char* buffer, size_t size) {
  auto* pieces = static_cast<Pieces*>(context);
  const std::size_t n = std::min({size, std::size_t{7}, pieces->text.size() - pieces->at});
  std::copy_n(pieces->text.data() + pieces->at, n, buffer);
  pieces->at += n;
  return static_cast<long>(n);
}

int RewindPieces(void* context) {
  static_cast<Pieces*>(context)->at = 0;
  return 0;
}

int TakeSymbol(void* context, const pdf417_symbol* symbol, int, int, const unsigned char*, size_t) {
  const auto read = ReadSymbol(symbol);
  pdf417_details details{};
  pdf417_symbol_details_sized(symbol, &details, sizeof details);
  static_cast<Pieces*>(context)->read.push_back(read && details.eci == 20 ? read->text : "?");
  return 0;
}

TEST(CApiCharset, AStreamOfTextIsConvertedAsItIsRead) {
  Pieces pieces;
  for (int i = 0; i < 200; ++i) pieces.text += "\u6771\u4eac " + std::to_string(i) + " \u3053\u3093\u306b\u3061\u306f ";
  const OptionsPtr options = Options({{"charset", "shift_jis"}, {"columns", "7"}});
  ASSERT_EQ(pdf417_sequence_stream(options.get(), ReadPieces, RewindPieces, &pieces, TakeSymbol, &pieces), PDF417_OK)
      << pdf417_last_error();
  ASSERT_GT(pieces.read.size(), 2u);
  std::string joined;
  for (const std::string& text : pieces.read) joined += text;
  EXPECT_EQ(joined, pieces.text);

  // A character the set lacks, far into the text: refused on the first
  // reading, before any symbol, with its place in the text.
  Pieces lacking;
  lacking.text = pieces.text + "\u00e9";
  EXPECT_EQ(pdf417_sequence_stream(options.get(), ReadPieces, RewindPieces, &lacking, TakeSymbol, &lacking),
            PDF417_ERROR_DATA_NOT_ENCODABLE);
  EXPECT_TRUE(lacking.read.empty());
  std::string offset = std::to_string(pieces.text.size());
  offset.insert(offset.size() - 3, ",");  // as messages write numbers
  const std::string where = "U+00E9 \"\u00e9\" at offset " + offset + " ";
  EXPECT_NE(std::string(pdf417_last_error()).find(where), std::string::npos) << pdf417_last_error();
}

// Without a charset or an ECI, bytes are bytes: the symbol is the one the
// options made before there were character sets.
TEST(CApiCharset, CharsetNoneLeavesTheSymbolAsItWas) {
  const std::string data = "Gr\u00fc\u00dfe \x01\xff 14 ABC";
  const OptionsPtr plain = Options({});
  const OptionsPtr none = Options({{"charset", "auto"}, {"charset", "none"}, {"eci", "7"}, {"eci", "none"}});
  const SymbolPtr a = Encode(plain, data), b = Encode(none, data);
  EXPECT_EQ(Bmp(a.get()), Bmp(b.get()));
  pdf417_details details{};
  pdf417_symbol_details_sized(b.get(), &details, sizeof details);
  EXPECT_EQ(details.eci, -1);
  EXPECT_EQ(details.charset, nullptr);
}

}  // namespace
