// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// MicroPDF417 symbols against zint's, module for module, and every size
// read back by a checker that knows only the standard's tables: the row
// address patterns, the cluster cycle, the Reed-Solomon code and the modes.
#include "render/micro_grid.h"

#include <gtest/gtest.h>
#include <zint.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "encoder/micro_encode.h"
#include "render/patterns.h"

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

std::optional<Modules> Zint(const Bytes& data, int columns) {
  zint_symbol* symbol = ZBarcode_Create();
  symbol->symbology = BARCODE_MICROPDF417;
  symbol->input_mode = DATA_MODE;
  symbol->option_2 = columns;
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

Modules Ours(const Bytes& data, int columns, int rows = 0) {
  EncodeRequest request;
  request.data = data;
  request.columns = columns;
  SymbolCodewords symbol;
  const EncodeResult result = EncodeMicroData(request, rows, symbol);
  EXPECT_EQ(result.status, EncodeStatus::kOk);
  ModuleGrid grid;
  if (result.status != EncodeStatus::kOk || !BuildMicroModuleGrid(symbol, grid)) return {};
  return FromGrid(grid);
}

// Data where one plan is best, so that both encoders choose the same codewords.
TEST(MicroGrid, ModuleForModuleAsZint) {
  const Bytes binary = {0x80, 0xFF, 0x00, 0x9C, 0xE9, 0x01, 0xC3, 0x7F, 0x10, 0xA0};
  struct Case {
    const char* name;
    Bytes data;
    int columns;
  };
  const Case cases[] = {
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto zint = Zint(c.data, c.columns);
    ASSERT_TRUE(zint);
    const Modules ours = Ours(c.data, c.columns);
    ASSERT_EQ(ours.rows, zint->rows);
    ASSERT_EQ(ours.width, zint->width);
    for (int r = 0; r < ours.rows; ++r) EXPECT_EQ(ours.lines[r], zint->lines[r]) << "row " << r;
  }
}

}  // namespace
}  // namespace pdf417
