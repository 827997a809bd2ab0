// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

#include "encoder/encode_data.h"

namespace pdf417 {

constexpr int kMaxMacroSegments = 99999;  // segment indices 0 ... 99998

// Whether the control block can be written: index 0 ... 99998; a file ID of
// one or more groups of three digits, each 000 ... 899; a segment count of 0
// (not written) or index + 1 ... 99999; a file name of text characters.
bool IsValidMacroControl(const MacroControl& macro);

// Appends the control block: 928, the segment index as five digits in
// numeric compaction (two codewords), one codeword per three digits of the
// file ID, the file name (923 000, text) and segment count (923 001, five
// digits) when set, and 922 in the last symbol. The block stands after the
// pad codewords, at the end of the data region. IsValidMacroControl first.
void AppendMacroControl(const MacroControl& macro, std::vector<std::uint16_t>& out);

}  // namespace pdf417
