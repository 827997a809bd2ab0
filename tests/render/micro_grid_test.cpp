// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// MicroPDF417 symbols against zint's, module for module, and every size
// read back by a checker that knows only the standard's tables: the row
// address patterns, the cluster cycle, the Reed-Solomon code and the modes.
#include "render/micro_grid.h"

#include <gtest/gtest.h>
#include <zint.h>

#include <cstdlib>
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "encoder/macro_sequence.h"
#include "encoder/micro_encode.h"
#include "render/patterns.h"
#include "support/bwipjs.h"
#include "support/decode.h"

namespace pdf417 {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes FromString(const std::string& s) { return Bytes(s.begin(), s.end()); }

struct Modules {
  int rows = 0, width = 0;
  std::vector<std::string> lines;  // '1' a bar, '0' a space
};

Modules FromGrid(const ModuleGrid& grid) {
  Modules m{grid.rows, grid.rowModules, {}};
  for (int r = 0; r < grid.rows; ++r) {
    std::string line;
    for (int x = 0; x < grid.rowModules; ++x) line += grid.Module(r, x) ? '1' : '0';
    m.lines.push_back(line);
  }
  return m;
}

// zint's symbol of the bytes as they are, after the ECI when eci >= 0
// (zint's 0 is none: ECI 0 is not asked of it).
std::optional<Modules> Zint(const Bytes& data, int columns, int eci = -1) {
  zint_symbol* symbol = ZBarcode_Create();
  symbol->symbology = BARCODE_MICROPDF417;
  symbol->input_mode = DATA_MODE;
  symbol->option_2 = columns;
  if (eci > 0) symbol->eci = eci;
  const int error = ZBarcode_Encode(symbol, data.data(), static_cast<int>(data.size()));
  std::optional<Modules> out;
  if (error == 0) {
    Modules m{symbol->rows, symbol->width, {}};
    for (int r = 0; r < symbol->rows; ++r) {
      std::string line;
      for (int x = 0; x < symbol->width; ++x) line += (symbol->encoded_data[r][x >> 3] >> (x & 7)) & 1 ? '1' : '0';
      m.lines.push_back(line);
    }
    out = m;
  }
  ZBarcode_Delete(symbol);
  return out;
}

Modules Ours(const Bytes& data, int columns, int rows = 0, int eci = -1) {
  EncodeRequest request;
  request.data = data;
  request.columns = columns;
  request.eci = eci;
  SymbolCodewords symbol;
  const EncodeResult result = EncodeMicroData(request, rows, symbol);
  EXPECT_EQ(result.status, EncodeStatus::kOk);
  ModuleGrid grid;
  if (result.status != EncodeStatus::kOk || !BuildMicroModuleGrid(symbol, grid)) return {};
  return FromGrid(grid);
}

// Data where one plan is best, so that every encoder chooses the same
// codewords: each column count, digits, capitals and bytes, the largest
// each size of a boundary holds and one more; then the same after an ECI of
// each of its three forms at their boundaries, which every encoder writes
// before the first latch, with the size it takes from the data.
struct SameCodewordsCase {
  const char* name;
  Bytes data;
  int columns;
  int eci = -1;
  int rows = 0;  // the size's rows where the case is about them
};

const std::vector<SameCodewordsCase>& SameCodewordsCases() {
  static const Bytes binary = {0x80, 0xFF, 0x00, 0x9C, 0xE9, 0x01, 0xC3, 0x7F, 0x10, 0xA0};
  static const std::vector<SameCodewordsCase> cases = {
      {"digits, 1 column", FromString("1234567890"), 1},
      {"capitals, 1 column", FromString("ABCDEFGH"), 1},
      {"bytes, 1 column", Bytes(binary.begin(), binary.begin() + 3), 1},
      {"largest digits of 1 x 11 (4 codewords)", FromString("12345678"), 1},
      {"one digit past it (1 x 14)", FromString("123456789"), 1},
      {"digits, 2 columns", FromString("0123456789012345678901234567890123456789"), 2},
      {"capitals, 2 columns", FromString("MICROPDFSYMBOLS"), 2},
      {"bytes, 2 columns", binary, 2},
      {"largest digits of 2 x 8 (8 codewords)", FromString("12345678901234567890"), 2},
      {"one digit past it (2 x 11)", FromString("123456789012345678901"), 2},
      {"digits, 3 columns", FromString("31415926535897932384626433832795028841971693993751"), 3},
      {"capitals, 3 columns", FromString("THEQUICKBROWNFOXJUMPSOVERTHELAZYDOG"), 3},
      {"bytes, 3 columns", Bytes(18, 0xAA), 3},
      {"digits, 4 columns", FromString(std::string(120, '7')), 4},
      {"capitals, 4 columns", FromString(std::string(60, 'Q')), 4},
      {"bytes, 4 columns", Bytes(60, 0xF0), 4},
      {"largest digits of 4 x 44 (126 codewords)", FromString(std::string(366, '9')), 4},
      {"largest capitals of 4 x 44", FromString(std::string(250, 'Z')), 4},
      {"largest bytes of 4 x 44", Bytes(150, 0x90), 4},
      {"ECI 26, UTF-8 of two kanji", {0xE6, 0x9D, 0xB1, 0xE4, 0xBA, 0xAC}, 1, 26},
      {"ECI 26, UTF-8 of Greek", FromString("\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac"), 2, 26},
      {"ECI 20, Shift_JIS of two kanji", {0x93, 0x8C, 0x8B, 0x9E}, 1, 20},
      {"ECI 899, the last of 927", FromString("ABCDEFGH"), 2, 899},
      {"ECI 900, the first of 926", FromString("ABCDEFGH"), 2, 900},
      {"ECI 1000, digits", FromString("1234567890123"), 3, 1000},
      {"ECI 810899, the last of 926", Bytes(binary.begin(), binary.begin() + 7), 3, 810899},
      {"ECI 810900, the first of 925", FromString("PDFSYMBOL"), 4, 810900},
      {"ECI 811799, the last of 925", FromString(std::string(40, '5')), 4, 811799},
      {"largest digits of 2 x 8 takes 2 x 11 with an ECI", FromString("12345678901234567890"), 2, 26, 11},
      {"longest digits of 2 x 8 with an ECI (14)", FromString("12345678901234"), 2, 26, 8},
      {"one digit past it (2 x 11)", FromString("123456789012345"), 2, 26, 11},
  };
  return cases;
}

void ExpectSameModules(const Modules& ours, const Modules& theirs) {
  ASSERT_EQ(ours.rows, theirs.rows);
  ASSERT_EQ(ours.width, theirs.width);
  for (int r = 0; r < ours.rows; ++r) EXPECT_EQ(ours.lines[static_cast<std::size_t>(r)], theirs.lines[static_cast<std::size_t>(r)]) << "row " << r;
}

TEST(MicroGrid, ModuleForModuleAsZint) {
  for (const SameCodewordsCase& c : SameCodewordsCases()) {
    SCOPED_TRACE(c.name);
    const auto zint = Zint(c.data, c.columns, c.eci);
    ASSERT_TRUE(zint);
    const Modules ours = Ours(c.data, c.columns, 0, c.eci);
    ExpectSameModules(ours, *zint);
    if (c.rows > 0) {
      EXPECT_EQ(ours.rows, c.rows);
    }
  }
  // Too much for the largest size, for both.
  EXPECT_FALSE(Zint(FromString(std::string(367, '9')), 4));
  EncodeRequest request;
  const Bytes tooMany = FromString(std::string(367, '9'));
  request.data = tooMany;
  SymbolCodewords symbol;
  EXPECT_EQ(EncodeMicroData(request, 0, symbol).status, EncodeStatus::kTooLong);
}

#ifdef PDF417_NODE_PATH
std::vector<Modules> BwipJs(const std::vector<SameCodewordsCase>& cases) {
  std::vector<std::string> lines;
  for (const SameCodewordsCase& c : cases) {
    lines.push_back(testing::BwipJsLine(c.columns, std::string(c.data.begin(), c.data.end()), c.eci));
  }
  std::vector<Modules> out;
  for (std::vector<std::string>& rows : testing::BwipJsRows("micropdf417", lines)) {
    const int width = rows.empty() ? 0 : static_cast<int>(rows.back().size());
    out.push_back({static_cast<int>(rows.size()), width, std::move(rows)});
  }
  return out;
}
#endif

TEST(MicroGrid, ModuleForModuleAsBwipJs) {
#ifndef PDF417_NODE_PATH
  GTEST_SKIP() << "node was not found when the tests were configured";
#else
  const auto& cases = SameCodewordsCases();
  const std::vector<Modules> theirs = BwipJs(cases);
  ASSERT_EQ(theirs.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    ExpectSameModules(Ours(cases[i].data, cases[i].columns, 0, cases[i].eci), theirs[i]);
  }
#endif
}

// What the checker reads of a symbol: its codewords, or why it cannot.
struct Checked {
  std::string error;
  std::vector<int> codewords;
};

// Reads the rows of a grid of the given size: in each row the row address
// patterns the standard's cycle puts there, codewords of the row's cluster
// and the stop bar.
Checked ReadRows(const ModuleGrid& grid, const MicroSize& size) {
  static const auto reverse = [] {
    std::array<std::map<std::uint32_t, int>, 3> maps;
    for (int cluster = 0; cluster < 3; ++cluster) {
      for (int value = 0; value < kCodewordValues; ++value) maps[cluster][kClusterPatterns[cluster][value]] = value;
    }
    return maps;
  }();
  Checked out;
  const int c = size.columns;
  if (grid.rows != size.rows || grid.rowModules != 17 * c + (c >= 3 ? 31 : 21)) {
    out.error = "dimensions";
    return out;
  }
  for (int r = 0; r < grid.rows; ++r) {
    int x = 0;
    auto take = [&](int n) {
      std::uint32_t word = 0;
      for (int i = 0; i < n; ++i) word = word << 1 | (grid.Module(r, x++) ? 1u : 0u);
      return word;
    };
    auto rap = [&](const std::array<std::uint16_t, kRowAddressPatterns>& table, int first, const char* where) {
      const std::uint32_t word = take(10);
      const int expected = (first - 1 + r) % 52;
      if (word != table[static_cast<std::size_t>(expected)] && out.error.empty()) {
        out.error = std::string(where) + " row address pattern of row " + std::to_string(r);
      }
    };
    rap(kSideRowAddressPatterns, size.leftRap, "left");
    // Rows cycle through clusters 0, 3, 6 from the size's first.
    const auto& map = reverse[static_cast<std::size_t>((size.cluster + r) % 3)];
    for (int col = 0; col < c; ++col) {
      if ((c == 3 && col == 1) || (c == 4 && col == 2)) rap(kCentreRowAddressPatterns, size.centreRap, "centre");
      const auto found = map.find(take(17));
      if (found == map.end()) {
        if (out.error.empty()) out.error = "codeword of row " + std::to_string(r) + " not in its cluster";
        out.codewords.push_back(-1);
      } else {
        out.codewords.push_back(found->second);
      }
    }
    rap(kSideRowAddressPatterns, size.rightRap, "right");
    if (take(1) != 1 && out.error.empty()) out.error = "stop bar of row " + std::to_string(r);
  }
  return out;
}

// The codewords are a Reed-Solomon code word over GF(929) when the
// polynomial they make (the first codeword of highest order) has the roots
// 3^1 ... 3^k.
bool SyndromesVanish(const std::vector<int>& codewords, int k) {
  long root = 1;
  for (int i = 1; i <= k; ++i) {
    root = root * 3 % 929;
    long value = 0;
    for (const int cw : codewords) value = (value * root + cw) % 929;
    if (value != 0) return false;
  }
  return true;
}

// The high-level decoder: the data codewords back to bytes, up to the macro
// control block, and the ECI in `eci` (-1 for none). A MicroPDF417 symbol
// starts in byte compaction, and this library always latches at the first
// data codeword, after the ECI when there is one: the standard's three ECI
// forms (927 n; 926 a b for (a + 1) * 900 + b; 925 n for 810,900 + n) come
// first or not at all, and a latch must follow them.
std::optional<Bytes> DecodeData(const std::vector<int>& cw, int* eci = nullptr) {
  static const std::string mixed = "0123456789&\r\t,:#-.$/+%*=^";
  static const std::string punct = ";<>@[\\]_`~!\r\t,:\n-.$/\"|*()?{}'";
  Bytes out;
  std::size_t i = 0;
  int read = -1;
  if (cw.size() >= 2 && (cw[0] == 927 || cw[0] == 925) && cw[1] < 900) {
    read = cw[0] == 927 ? cw[1] : 810900 + cw[1];
    i = 2;
  } else if (cw.size() >= 3 && cw[0] == 926 && cw[1] < 900 && cw[2] < 900) {
    read = (cw[1] + 1) * 900 + cw[2];
    i = 3;
  }
  if (eci) *eci = read;
  if (i < cw.size() && cw[i] != 900 && cw[i] != 901 && cw[i] != 902 && cw[i] != 924) return std::nullopt;
  int mode = 0;  // the latch in force: 900, 901, 902, 924
  enum Sub { kAlpha, kLower, kMixed, kPunct } sub = kAlpha;
  while (i < cw.size()) {
    const int v = cw[i];
    if (v == 928) break;
    if (v == 900 || v == 901 || v == 902 || v == 924) {
      mode = v;
      if (v == 900) sub = kAlpha;
      ++i;
      continue;
    }
    if (v > 900 && v != 913) return std::nullopt;
    if (mode == 900) {
      // Text: two values a codeword, and the byte shift 913 in between.
      Sub shift = sub;
      bool shifted = false;
      for (; i < cw.size() && (cw[i] < 900 || cw[i] == 913); ++i) {
        if (cw[i] == 913) {
          if (++i >= cw.size()) return std::nullopt;
          out.push_back(static_cast<std::uint8_t>(cw[i]));
          shifted = false;
          continue;
        }
        for (const int t : {cw[i] / 30, cw[i] % 30}) {
          const Sub s = shifted ? shift : sub;
          shifted = false;
          if (s == kPunct) {
            if (t == 29) sub = kAlpha; else out.push_back(static_cast<std::uint8_t>(punct[static_cast<std::size_t>(t)]));
          } else if (t == 26) {
            out.push_back(' ');
          } else if (s == kMixed) {
            if (t < 25) out.push_back(static_cast<std::uint8_t>(mixed[static_cast<std::size_t>(t)]));
            else if (t == 25) sub = kPunct;
            else if (t == 27) sub = kLower;
            else if (t == 28) sub = kAlpha;
            else shifted = true, shift = kPunct;
          } else if (t < 26) {
            out.push_back(static_cast<std::uint8_t>((s == kAlpha ? 'A' : 'a') + t));
          } else if (t == 27) {
            if (s == kAlpha) sub = kLower; else shifted = true, shift = kAlpha;
          } else if (t == 28) {
            sub = kMixed;
          } else {
            shifted = true, shift = kPunct;
          }
        }
      }
    } else if (mode == 902) {
      // Numeric: up to 15 codewords a number in base 900, behind a leading 1.
      while (i < cw.size() && cw[i] < 900) {
        std::vector<int> digits{0};  // decimal, least significant first
        for (int n = 0; n < 15 && i < cw.size() && cw[i] < 900; ++n, ++i) {
          int carry = cw[i];
          for (int& d : digits) {
            const int x = d * 900 + carry;
            d = x % 10, carry = x / 10;
          }
          for (; carry; carry /= 10) digits.push_back(carry % 10);
        }
        while (digits.size() > 1 && digits.back() == 0) digits.pop_back();
        if (digits.back() != 1) return std::nullopt;
        for (std::size_t d = digits.size() - 1; d-- > 0;) out.push_back(static_cast<std::uint8_t>('0' + digits[d]));
      }
    } else if (mode == 901 || mode == 924) {
      std::size_t end = i;
      while (end < cw.size() && cw[end] < 900) ++end;
      const std::size_t m = end - i;
      const std::size_t groups = mode == 924 ? m / 5 : (m == 0 ? 0 : (m - 1) / 5);
      for (std::size_t g = 0; g < groups; ++g, i += 5) {
        unsigned long long value = 0;
        for (int k = 0; k < 5; ++k) value = value * 900 + static_cast<unsigned>(cw[i + k]);
        for (int k = 5; k >= 0; --k) out.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
      }
      if (mode == 924 && i != end) return std::nullopt;
      for (; i < end; ++i) {
        if (cw[i] > 255) return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(cw[i]));
      }
    } else {
      return std::nullopt;
    }
  }
  return out;
}

// A symbol through the checker: its rows, its Reed-Solomon code, and its
// data read back as `data` after `eci` (-1 for none).
void ExpectReadsBack(const SymbolCodewords& symbol, const Bytes& data, int eci) {
  const MicroSize* size = MicroSizeOf(symbol);
  ASSERT_NE(size, nullptr);
  ModuleGrid grid;
  ASSERT_TRUE(BuildMicroModuleGrid(symbol, grid));
  const Checked checked = ReadRows(grid, *size);
  ASSERT_EQ(checked.error, "");
  EXPECT_TRUE(SyndromesVanish(checked.codewords, size->ecCodewords));
  int read = -2;
  const auto decoded = DecodeData({checked.codewords.begin(), checked.codewords.end() - size->ecCodewords}, &read);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(*decoded, data);
  EXPECT_EQ(read, eci);
}

// Messages where the encoders may plan differently: ours is never larger
// at the same column count, and the checker reads it back. Text after an ECI
// (UTF-8, ISO-8859-2, Shift_JIS, ASCII as eci-for-ascii writes it) mixes
// text and bytes, where the encoders' plans part.
TEST(MicroGrid, NeverLargerThanZintOrBwipJs) {
  struct Message {
    std::string text;
    int eci = -1;
  };
  const Message messages[] = {
      {"ABC-123"},
      {"Lot 4711/B, exp. 2027-06-30"},
      {"https://example.com/p?id=42&x=7"},
      {"SN:00012345678 REV c"},
      {"Mixed Case, digits 0123456789 and (punctuation)!"},
      {"\x1e\x1d" "01095011010209171719050810ABCD1234\x1d" "2110"},
      {"tel:+49-30-1234567;ext=89"},
      {"Gr\u00fc\u00dfe, 14\u6771\u4eac", 26},
      {"Pla\xe6" "anje \xb9" "kolarine, \xae" "agreb 41,50", 4},
      {"\x93\x8c\x8b\x9e 2024 Tokyo", 20},
      {"ABC-123", 3},
  };
  std::vector<SameCodewordsCase> cases;
  for (const Message& m : messages) {
    for (int columns = 1; columns <= 4; ++columns) cases.push_back({m.text.c_str(), FromString(m.text), columns, m.eci});
  }
#ifdef PDF417_NODE_PATH
  const std::vector<Modules> bwip = BwipJs(cases);
  ASSERT_EQ(bwip.size(), cases.size());
#endif
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const SameCodewordsCase& c = cases[i];
    SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.columns) + " columns, ECI " + std::to_string(c.eci));
    EncodeRequest request;
    request.data = c.data;
    request.columns = c.columns;
    request.eci = c.eci;
    SymbolCodewords symbol;
    const bool fits = EncodeMicroData(request, 0, symbol).status == EncodeStatus::kOk;
    if (fits) ExpectReadsBack(symbol, c.data, c.eci);
    // Either may widen the symbol when the data does not fit the columns.
    const int width = 17 * c.columns + (c.columns >= 3 ? 31 : 21);
    const auto zint = Zint(c.data, c.columns, c.eci);
    if (zint && zint->width == width) {
      ASSERT_TRUE(fits);
      EXPECT_LE(symbol.rowCount, zint->rows);
    }
#ifdef PDF417_NODE_PATH
    if (bwip[i].width == width) {
      ASSERT_TRUE(fits);
      EXPECT_LE(symbol.rowCount, bwip[i].rows);
    }
#endif
  }
}

Bytes Generate(char kind, std::size_t length, std::uint32_t seed) {
  std::uint32_t x = seed;
  auto next = [&] { return x = x * 1103515245u + 12345u, (x >> 16) & 0x7FFF; };
  const std::string text = "Micro PDF417 symbols, 24728: small & sturdy!\n";
  Bytes out;
  while (out.size() < length) {
    switch (kind) {
      case 'N': out.push_back(static_cast<std::uint8_t>('0' + next() % 10)); break;
      case 'T': out.push_back(static_cast<std::uint8_t>(text[next() % text.size()])); break;
      case 'B': out.push_back(static_cast<std::uint8_t>(next())); break;
      default: {  // runs of each
        const auto what = next() % 3;
        for (auto n = 1 + next() % 9; n > 0 && out.size() < length; --n) {
          out.push_back(what == 0 ? static_cast<std::uint8_t>('0' + next() % 10)
                        : what == 1 ? static_cast<std::uint8_t>(text[next() % text.size()])
                                    : static_cast<std::uint8_t>(128 + next() % 128));
        }
      }
    }
  }
  return out;
}

// Every size, filled in every mode as far as it goes, read back; a byte
// more does not fit that size.
TEST(MicroGrid, EverySizeReadsBackByTheStandardsTables) {
  for (const MicroSize& size : kMicroSizes) {
    for (const char kind : {'N', 'T', 'B', 'M'}) {
      SCOPED_TRACE(std::to_string(size.columns) + " x " + std::to_string(size.rows) + " " + kind);
      const Bytes all = Generate(kind, 400, size.rows * 7u + static_cast<unsigned>(kind));
      EncodeRequest request;
      request.columns = size.columns;
      SymbolCodewords symbol;
      std::size_t fits = 0;
      for (std::size_t n = 1; n <= all.size(); ++n) {
        request.data = std::span(all).first(n);
        if (EncodeMicroData(request, size.rows, symbol).status != EncodeStatus::kOk) break;
        fits = n;
      }
      ASSERT_GT(fits, 0u);
      ASSERT_LT(fits, all.size());
      request.data = std::span(all).first(fits + 1);
      EXPECT_EQ(EncodeMicroData(request, size.rows, symbol).status, EncodeStatus::kTooLong);
      request.data = std::span(all).first(fits);
      ASSERT_EQ(EncodeMicroData(request, size.rows, symbol).status, EncodeStatus::kOk);
      ModuleGrid grid;
      ASSERT_TRUE(BuildMicroModuleGrid(symbol, grid));
      const Checked checked = ReadRows(grid, size);
      ASSERT_EQ(checked.error, "");
      EXPECT_TRUE(SyndromesVanish(checked.codewords, size.ecCodewords));
      const std::vector<int> data(checked.codewords.begin(), checked.codewords.end() - size.ecCodewords);
      const auto decoded = DecodeData(data);
      ASSERT_TRUE(decoded);
      EXPECT_EQ(*decoded, Bytes(all.begin(), all.begin() + static_cast<long>(fits)));
    }
  }
}

// A Macro PDF417 sequence of MicroPDF417 symbols: each symbol passes the
// checker, carries its index in its control block, the last one the
// terminator, and their data joined is the message. With an ECI every
// symbol starts with it, so that one read alone shows its text, and UTF-8
// is cut between characters.
TEST(MicroGrid, MacroSequenceOfMicroSymbols) {
  std::string text;
  while (text.size() < 600) text += "Gr\u00fc\u00dfe aus \u6771\u4eac, 2024! ";
  struct Case {
    const char* name;
    Bytes message;
    int eci;
  } const cases[] = {{"bytes", Generate('M', 900, 7), -1}, {"UTF-8 after ECI 26", FromString(text), 26}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EncodeRequest settings;
    settings.micro = true;
    settings.columns = 3;
    settings.eci = c.eci;
    MacroOptions options;
    options.fileId = "123456";
    const MacroSequence sequence(settings, options, c.message);
    ASSERT_EQ(sequence.status().status, EncodeStatus::kOk);
    ASSERT_GT(sequence.Count(), 2);
    Bytes joined;
    for (int i = 0; i < sequence.Count(); ++i) {
      SCOPED_TRACE("symbol " + std::to_string(i));
      SymbolCodewords symbol;
      ASSERT_EQ(sequence.Encode(i, symbol).status, EncodeStatus::kOk);
      const MicroSize* size = MicroSizeOf(symbol);
      ASSERT_NE(size, nullptr);
      EXPECT_EQ(size->columns, 3);
      ModuleGrid grid;
      ASSERT_TRUE(BuildMicroModuleGrid(symbol, grid));
      const Checked checked = ReadRows(grid, *size);
      ASSERT_EQ(checked.error, "");
      EXPECT_TRUE(SyndromesVanish(checked.codewords, size->ecCodewords));
      const std::vector<int> data(checked.codewords.begin(), checked.codewords.end() - size->ecCodewords);
      int eci = -2;
      const auto decoded = DecodeData(data, &eci);
      ASSERT_TRUE(decoded);
      EXPECT_EQ(eci, c.eci);
      if (c.eci == 26) {
        EXPECT_NE(decoded->front() & 0xC0, 0x80);  // no symbol starts inside a character
      }
      joined.insert(joined.end(), decoded->begin(), decoded->end());
      const auto block = std::find(data.begin(), data.end(), 928);
      ASSERT_LE(block + 3, data.end());
      EXPECT_EQ(block[1] * 900 + block[2], 100000 + i);
      EXPECT_EQ(data.back() == 922, i + 1 == sequence.Count());
    }
    EXPECT_EQ(joined, c.message);
  }
}

}  // namespace
}  // namespace pdf417
