// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "base/symbol_settings.h"
#include "encoder/symbol_codewords.h"

namespace pdf417 {

// The records one process works on: the exports keep one instance for the
// life of the library; the tests make their own.
struct SymbolRecords {
  SymbolSettings settings;
  SymbolCodewords codewords;
  std::int32_t moduleWidth = 0;  // the last render's, kept for an X dimension of 0
};

// Each output call encodes the current message, lays out its rows, places
// them in the image and delivers the picture; false when the message does
// not fit, the image is empty or too large, or the file or the clipboard
// cannot be written. A file that is not written stays as it was.
// `resolution` is the dots per inch the picture is drawn at.
bool SaveAsBmp(SymbolRecords& records, const Colors& colors, std::int32_t resolution,
               const char* path);
bool SaveAsWmf(SymbolRecords& records, const Colors& colors, std::int32_t resolution,
               const char* path);
bool CopyToClipboard(SymbolRecords& records, const Colors& colors);

}  // namespace pdf417
