// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <zint.h>

#include <string>
#include <vector>

namespace pdf417::testing {

// zint's rows of modules of a symbology (BARCODE_PDF417, BARCODE_MICROPDF417)
// for bytes, '1' a bar: after the ECI when eci > 0, at the error-correction
// level when level >= 0, else zint's own; empty when zint refuses them.
inline std::vector<std::string> ZintRows(int symbology, const std::string& bytes, int columns, int eci = 0,
                                         int level = -1) {
  zint_symbol* symbol = ZBarcode_Create();
  symbol->symbology = symbology;
  symbol->input_mode = DATA_MODE;
  symbol->eci = eci;
  symbol->option_1 = level;
  symbol->option_2 = columns;
  std::vector<std::string> rows;
  if (ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size())) == 0) {
    for (int r = 0; r < symbol->rows; ++r) {
      std::string line;
      for (int x = 0; x < symbol->width; ++x) line += (symbol->encoded_data[r][x >> 3] >> (x & 7)) & 1 ? '1' : '0';
      rows.push_back(line);
    }
  }
  ZBarcode_Delete(symbol);
  return rows;
}

}  // namespace pdf417::testing
