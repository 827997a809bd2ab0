// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The ECI codewords in their three forms, as the symbol holds them.
#include "encoder/eci.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encoder/encode_data.h"

namespace pdf417 {
namespace {

// The forms and their boundaries as zint's PDF417 tests give them.
TEST(Eci, ThreeFormsAtTheirBoundaries) {
  struct Case {
    int eci;
    std::vector<std::uint16_t> codewords;
  } const cases[] = {
      {0, {927, 0}},         {899, {927, 899}},         {900, {926, 0, 0}},   {901, {926, 0, 1}},
      {1800, {926, 1, 0}},   {810899, {926, 899, 899}}, {810900, {925, 0}},   {811799, {925, 899}},
  };
  const std::string data = "AB";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.eci);
    EncodeRequest request;
    request.data = {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()};
    request.eci = c.eci;
    SymbolCodewords symbol;
    const EncodeResult result = EncodeData(request, symbol);
    ASSERT_EQ(result.status, EncodeStatus::kOk);
    const std::vector<std::uint16_t> after(symbol.codewords.begin() + 1,
                                           symbol.codewords.begin() + 1 + static_cast<long>(c.codewords.size()));
    EXPECT_EQ(after, c.codewords);
    // "AB" in text Alpha follows, one codeword, as at the start of a symbol.
    EXPECT_EQ(symbol.codewords[1 + c.codewords.size()], 0 * 30 + 1);
    EXPECT_EQ(result.dataCodewords, static_cast<int>(1 + c.codewords.size() + 1));
  }
  for (int eci : {-2, 811800}) {
    EncodeRequest request;
    request.eci = eci;
    SymbolCodewords symbol;
    EXPECT_EQ(EncodeData(request, symbol).status, EncodeStatus::kInvalidRequest) << eci;
  }
}

TEST(Eci, NamesAndAliasesFindTheirSets) {
  struct Case {
    const char* name;
    int eci;
  } const cases[] = {{"UTF-8", 26}, {"utf8", 26},        {"ISO_8859-2", 4}, {"latin2", 4}, {"Shift_JIS", 20},
                     {"sjis", 20},  {"windows-1250", 21}, {"cp1251", 22},   {"gb18030", 32}, {"EUC-KR", 30},
                     {"big5", 28},  {"utf-16le", 33},    {"cp437", 2},      {"iso-8859-16", 18}};
  for (const Case& c : cases) {
    const CharacterSet* set = FindCharacterSet(c.name);
    ASSERT_NE(set, nullptr) << c.name;
    EXPECT_EQ(set->eci, c.eci) << c.name;
  }
  for (const char* unknown : {"iso-8859-12", "utf-7", "", "latin"}) EXPECT_EQ(FindCharacterSet(unknown), nullptr) << unknown;
}

}  // namespace
}  // namespace pdf417
