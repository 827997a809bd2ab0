// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include <pdf417/pdf417.h>

namespace pdf417::tool {

// Whether this build has a reader to verify with (zxing-cpp, optional).
bool CanVerify();

enum class VerifyStatus { kMatch, kMismatch, kUnreadable, kFailed, kNoMemory };

struct Verification {
  VerifyStatus status = VerifyStatus::kFailed;
  std::string detail;  // what was read, or why nothing was
};

// Decodes the symbol's picture, in the colours of the `options` that drew
// it, as it lies on a page with white space around it, and compares the
// bytes read with `message`; for a symbol of a Macro PDF417 sequence
// (macroIndex 0 or more) also its index, and its count when not 0. With
// `asText` (the message was UTF-8 text put into a character set) the text
// read, as its ECI says, is compared with the message instead of the bytes.
Verification VerifySymbol(const pdf417_symbol* symbol, const pdf417_options* options,
                          std::span<const std::uint8_t> message, int macroIndex = -1, int macroCount = 0,
                          bool asText = false);

}  // namespace pdf417::tool
