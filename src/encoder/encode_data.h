// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "encoder/symbol_codewords.h"

namespace pdf417 {

// The encoder behind the C API: any compaction, the standard's numbering of
// error-correction levels, automatic columns and level. The ten exports keep
// EncodeMessage (byte compaction, level t + 1, the column write-back).

enum class Compaction { kAuto, kText, kNumeric, kByte };

// The Macro PDF417 control block of one symbol of a sequence.
struct MacroControl {
  int segmentIndex = 0;        // 0 ... 99998
  std::string fileId;          // digits, three to a codeword (000 ... 899 each)
  int segmentCount = 0;        // written as the optional field when > 0
  std::string fileName;        // written as the optional field when not empty
  bool last = false;           // the last symbol carries the terminator 922
};

struct EncodeRequest {
  std::span<const std::uint8_t> data;
  Compaction compaction = Compaction::kAuto;
  int ecLevel = -1;             // 0 ... 8 (2^(level+1) codewords), -1 for the recommended one
  int columns = 0;              // 1 ... 30 to start the search from, 0 to choose
  int minimumRows = 3;          // 3 ... 90
  double rowHeightModules = 3;  // row height in modules, for choosing the columns
  const MacroControl* macro = nullptr;
  // MicroPDF417 (EncodeMicroData, which EncodeData then hands the request
  // to), with 0 or the exact row count of one of its sizes.
  bool micro = false;
  int microRows = 0;
  // An ECI (0 ... 811,799, eci.h) written before the data, so that a reader
  // knows how to read its bytes; kNoEci (-1) for none. In a Macro PDF417
  // sequence every symbol starts with it.
  int eci = -1;
};

// kInvalidRequest: a field of the request out of its range; kInvalidMacro: a
// macro control block that cannot be written (IsValidMacroControl).
enum class EncodeStatus { kOk, kTooLong, kNotEncodable, kInvalidRequest, kInvalidMacro };

struct EncodeResult {
  EncodeStatus status = EncodeStatus::kOk;
  std::size_t badOffset = 0;  // kNotEncodable: the first byte the compaction cannot carry
  int dataCodewords = 0;      // needed, with the length descriptor; also when too long
  int ecLevel = 0;            // the level chosen or asked for
  int maxDataCodewords = 0;   // the most that fit one symbol at that level
};

// Fills `symbol` (codewords, columns, rows) when the status is kOk; leaves it
// as it was otherwise. The symbol holds the length descriptor, the ECI when
// asked for, the data
// codewords, the pad codewords (900), the macro control block when asked
// for, then the error-correction codewords of result.ecLevel.
EncodeResult EncodeData(const EncodeRequest& request, SymbolCodewords& symbol);

// The data codewords of `data` alone (no descriptor, no macro block) in the
// given compaction: kAuto the fewest, kText the fewest in text alone,
// kNumeric and kByte their one way. kNotEncodable (with badOffset) when
// kText or kNumeric cannot carry a byte; `out`, when given, gets the codewords.
EncodeResult CompactData(std::span<const std::uint8_t> data, Compaction compaction,
                         std::vector<std::uint16_t>* out);

}  // namespace pdf417
