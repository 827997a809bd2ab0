// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace pdf417 {

// Codewords 900 ... 928 switch modes and mark the macro control block
// (ISO/IEC 15438, the mode latch and function codewords).
constexpr std::uint16_t kLatchText = 900;  // also the pad codeword
constexpr std::uint16_t kPadCodeword = 900;
constexpr std::uint16_t kLatchByte = 901;     // byte compaction, length not a multiple of 6
constexpr std::uint16_t kLatchNumeric = 902;
constexpr std::uint16_t kShiftByte = 913;     // one byte, then back to the text sub-mode
constexpr std::uint16_t kMacroTerminator = 922;
constexpr std::uint16_t kMacroOptionalField = 923;
constexpr std::uint16_t kLatchByteSix = 924;  // byte compaction, length a multiple of 6
constexpr std::uint16_t kMacroBegin = 928;

}  // namespace pdf417
