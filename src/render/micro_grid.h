// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>

#include "encoder/symbol_codewords.h"
#include "render/module_grid.h"

namespace pdf417 {

// MicroPDF417's rows in the module grid's bit layout (see ModuleGrid). A
// row has no start or stop pattern and no row indicators: row address
// patterns of 10 modules stand left and right of the codewords, and with
// three or four columns one more in the centre (after the first codeword of
// three, after the second of four); a one-module bar ends the row. Each row
// takes the next of the 52 patterns (52 is followed by 1) in every position
// and the next cluster of the cycle 0, 3, 6; the size says where row 0 starts.
//
// A row address pattern word holds its 10 modules in bits 9 (leftmost) to 0;
// every pattern starts with a bar and ends with a space.
constexpr int kRowAddressPatterns = 52;
constexpr int kRowAddressModules = 10;
extern const std::array<std::uint16_t, kRowAddressPatterns> kSideRowAddressPatterns;
extern const std::array<std::uint16_t, kRowAddressPatterns> kCentreRowAddressPatterns;

// Lays out an encoded MicroPDF417 symbol (EncodeMicroData); false, and the
// grid untouched, when its columns and rows are not a size of the standard.
bool BuildMicroModuleGrid(const SymbolCodewords& symbol, ModuleGrid& grid);

}  // namespace pdf417
