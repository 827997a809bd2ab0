// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace pdf417 {

// Codewords that byte compaction spends on `length` bytes, without the latch:
// five for each six bytes, one for each byte left over.
constexpr std::size_t ByteCodewordCount(std::size_t length) { return 5 * (length / 6) + length % 6; }

// Six bytes as five base-900 digits, the first byte most significant, then one
// codeword per remaining byte; writes ByteCodewordCount(bytes.size()) codewords.
void CompactBytes(std::span<const std::uint8_t> bytes, std::uint16_t* out);

}  // namespace pdf417
