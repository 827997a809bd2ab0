// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "api/options.h"
#include "encoder/encode_data.h"

namespace pdf417 {

// What the options ask of a MicroPDF417 symbol that it does not have: ""
// when nothing, else why (compact, min-rows and ec-level do not apply;
// columns 1 to 4; rows one of the sizes of the columns).
std::string MicroOptionConflict(const Options& options);

// Why the data does not fit, for a kTooLong result of EncodeMicroData.
std::string MicroTooLong(const Options& options, const EncodeResult& result);

// Why the data does not fit the rows asked of a PDF417 symbol (kTooLong of
// EncodeDataWithRows).
std::string RowsTooLong(const Options& options, const EncodeResult& result);

// Why a PDF417 sequence cannot have the rows asked for: "" without rows.
// Its symbols are cut as full as their columns allow, whatever the rows.
inline std::string SequenceRowsConflict(const Options& options) {
  return options.rows > 0 ? "rows does not apply to a sequence of PDF417 symbols, each cut as full as its columns "
                            "allow; min-rows sets the fewest"
                          : "";
}

// The quiet zone in modules: MicroPDF417's 1 unless one was asked for.
inline int QuietZoneOf(const Options& options) {
  return options.micro && !options.quietZoneSet ? 1 : options.quietZone;
}

}  // namespace pdf417
