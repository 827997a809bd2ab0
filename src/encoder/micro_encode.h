// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "encoder/encode_data.h"
#include "encoder/micro_dimensions.h"
#include "encoder/symbol_codewords.h"

namespace pdf417 {

// MicroPDF417 beside EncodeData: the same compaction and macro control
// block, but no length descriptor, a fixed size from kMicroSizes, and the
// error-correction codeword count that size prescribes.
//
// A MicroPDF417 symbol starts in byte compaction, so every mode is latched
// at the first codeword: text by 900, numeric by 902, bytes by 901 or 924.
// The request's ECI, when it has one, goes before that latch (ISO/IEC 24728
// as zint and BWIPP write it): the symbol is still in byte compaction after
// it, so the data's codewords are those without it, and it costs its own.
// The request's columns are 0 (any) or 1 ... 4; its ecLevel must be -1 and
// minimumRows 3 (neither applies: kInvalidRequest otherwise); `rows` is 0
// for the smallest size or a row count of the columns asked. result.ecLevel
// is unused (0); dataCodewords counts the data and macro codewords, and
// maxDataCodewords what the largest size allowed holds.
EncodeResult EncodeMicroData(const EncodeRequest& request, int rows, SymbolCodewords& symbol);

// The data codewords of `data` alone (no ECI, no macro block) from the start
// of a MicroPDF417 symbol, its first latch included, in the given compaction:
// kAuto the fewest, the others as CompactData has them. `out`, when given,
// gets the codewords appended.
EncodeResult CompactMicroData(std::span<const std::uint8_t> data, Compaction compaction,
                              std::vector<std::uint16_t>* out);

// The most data codewords (data, pad and macro block) of the sizes with
// `columns` (0 any) and `rows` (0 any).
int MicroMostData(int columns, int rows);

// The size of an encoded MicroPDF417 symbol, from its columns and rows.
inline const MicroSize* MicroSizeOf(const SymbolCodewords& symbol) {
  return FindMicroSize(symbol.columnCount, symbol.rowCount);
}

// Writes the `ecCodewords` (1 ... 50) error-correction codewords of the
// leading codewords of `symbol` into its tail: the generator polynomial is
// the product of (x - 3^i), i = 1 ... k, as for PDF417.
void ComputeMicroErrorCorrection(int ecCodewords, std::span<std::uint16_t> symbol);

}  // namespace pdf417
