// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// Our choice of modes against zint's on realistic data: never more data
// codewords for the same message, level and columns.
#include <gtest/gtest.h>
#include <zint.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "encoder/encode_data.h"
#include "render/patterns.h"
#include "support/symbol_pixels.h"

namespace pdf417 {
namespace {

// Compares the number of data codewords that automatic compaction needs with what zint needs for
// the same message. ZintDataCodewords lets zint draw a symbol, turns its modules back into
// codewords and strips the pads; CompactData supplies the other figure. Each message is then also
// encoded, painted and decoded, so that a low count cannot come from lost data. The views made
// here do not own their text, which must outlive them.
std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// zint's data codewords, read back from the modules it drew: the length
// descriptor less itself and the pad codewords at the end of the data.
std::optional<int> ZintDataCodewords(const std::string& data, int ecLevel, int columns) {
  // Built once, on the first call: for each of the three clusters, a map from the 17-module
  // pattern to its codeword value.
  static const auto reverse = [] {
    std::array<std::map<std::uint32_t, int>, 3> maps;
    for (int cluster = 0; cluster < 3; ++cluster) {
      for (int value = 0; value < kCodewordValues; ++value) maps[cluster][kClusterPatterns[cluster][value]] = value;
    }
    return maps;
  }();
  zint_symbol* symbol = ZBarcode_Create();
  symbol->symbology = BARCODE_PDF417;
  // Bytes are taken as they are, without reading them as UTF-8, so the accented Latin-1 message
  // reaches zint unchanged.
  symbol->input_mode = DATA_MODE;
  symbol->option_1 = ecLevel;
  symbol->option_2 = columns;
  const int error = ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
  std::optional<int> count;
  // Codes below ZINT_ERROR are warnings and still leave a drawn symbol. On an error the count
  // stays empty.
  if (error < ZINT_ERROR) {
    // 69 modules are start (17), two row indicators (17 each) and stop (18). A width of 154 gives
    // (154 - 69) / 17 = 5 columns.
    const int c = (symbol->width - 69) / 17;
    std::vector<int> codewords;
    for (int row = 0; row < symbol->rows; ++row) {
      for (int col = 0; col < c; ++col) {
        std::uint32_t word = 0;
        for (int m = 0; m < 17; ++m) {
          // Skips the start pattern and the left row indicator, 34 modules. Modules are packed
          // lowest bit first: x = 51, where column 1 begins, is bit 3 of byte 6.
          const int x = 34 + 17 * col + m;
          word = word << 1 | ((symbol->encoded_data[row][x >> 3] >> (x & 7)) & 1u);
        }
        const auto found = reverse[static_cast<std::size_t>(row % 3)].find(word);
        // An unknown pattern is stored as -1 rather than dropped, so later codewords keep their
        // positions.
        codewords.push_back(found == reverse[static_cast<std::size_t>(row % 3)].end() ? -1 : found->second);
      }
    }
    // A descriptor of 8 with two 900s at the end gives end = 6 and a count of 5. Stopping at 1
    // keeps the descriptor out of the trimming.
    int end = codewords.empty() ? 0 : codewords[0];
    while (end > 1 && codewords[static_cast<std::size_t>(end - 1)] == 900) --end;
    count = end - 1;
  }
  ZBarcode_Delete(symbol);
  return count;
}

TEST(ZintComparison, NeverMoreDataCodewords) {
  struct Case {
    const char* name;
    std::string data;
    bool fewer;  // zint's choice of modes is beaten here
  };
  // The binary message gives its length because it starts with a zero byte. The accented name is
  // split after \xed because the next letter, a, would be read as another hex digit.
  const Case cases[] = {
      {"postal address", "Mr. John Q. Public\n1234 Elm Street, Apt. 5B\nSpringfield, IL 62704-1234\nUSA", true},
      {"identity card",
       std::string("@\n\x1e\rANSI 636014040002DL00410278ZC03190024DLDAQD1234562\nDCSPUBLIC\nDDEN\nDACJOHN\nDDFN\n"
                   "DADQUINCY\nDDGN\nDCAC\nDCBNONE\nDCDNONE\nDBD08292015\nDBB08291960\nDBA08292025\nDBC1\n"
                   "DAU069 IN\nDAYBRO\nDAG1234 ELM STREET\nDAISPRINGFIELD\nDAJIL\nDAK627041234  \n"
                   "DCF83D9BN217QO983B1\nDCGUSA\n"),
       true},
      {"digits with punctuation", "Invoice 2024-000123, total 1,234.56 EUR, IBAN DE89 3704 0044 0532 0130 00", true},
      {"a hundred digits", std::string("0123456789") + "0123456789" + "0123456789" + "0123456789" + "0123456789" +
                               "0123456789" + "0123456789" + "0123456789" + "0123456789" + "0123456789",
       false},
      {"URL", "https://www.example.com/products/item?id=12345&ref=newsletter_2024#reviews", false},
      {"mixed binary", std::string("\x00\x01\x02PDF-1.7\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<< /Type /Catalog >>\nendobj\n", 50),
       true},
      {"lower-case sentence", "the quick brown fox jumps over the lazy dog", false},
      {"shipping label", "1Z999AA10123456784 SHIP TO: ACME CORP 100 MAIN ST", true},
      {"application identifiers", "(01)09521234543213(17)250101(10)ABC123", true},
      {"letter and digit", "A1", true},
      {"accented name", "Jos\xe9 Mar\xed" "a Garc\xed" "a, Calle Mayor 12, 28013 Madrid", true},
  };
  for (const Case& c : cases) {
    const auto theirs = ZintDataCodewords(c.data, 2, 5);
    ASSERT_TRUE(theirs) << c.name;
    const EncodeResult ours = CompactData(Bytes(c.data), Compaction::kAuto, nullptr);
    ASSERT_EQ(ours.status, EncodeStatus::kOk) << c.name;
    EXPECT_LE(ours.dataCodewords, *theirs) << c.name;
    // Strict only where flagged: should zint come to match our count, this check fails while the
    // one above still holds.
    if (c.fewer) {
      EXPECT_LT(ours.dataCodewords, *theirs) << c.name;
    }
    // And the fewer codewords still read back as the message.
    EncodeRequest request;
    request.data = Bytes(c.data);
    request.ecLevel = 2;
    request.columns = 5;
    SymbolCodewords symbol;
    ASSERT_EQ(EncodeData(request, symbol).status, EncodeStatus::kOk) << c.name;
    const auto decoded = testing::DecodePdf417(testing::PaintSymbol(symbol, 2));
    ASSERT_TRUE(decoded) << c.name;
    // Built from the iterators, so zero bytes in the message are compared too.
    EXPECT_EQ(std::string(decoded->begin(), decoded->end()), c.data) << c.name;
  }
}

}  // namespace
}  // namespace pdf417
