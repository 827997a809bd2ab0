// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace pdf417 {

// Numeric compaction takes digits in groups of 44; a group of g digits, with
// a 1 put in front, is one number written in base 900: g / 3 + 1 codewords.
constexpr std::size_t kNumericGroupDigits = 44;

constexpr bool IsDigit(std::uint8_t byte) { return byte >= '0' && byte <= '9'; }

constexpr std::size_t NumericCodewordCount(std::size_t digits) {
  const std::size_t rest = digits % kNumericGroupDigits;
  return digits / kNumericGroupDigits * (kNumericGroupDigits / 3 + 1) + (rest ? rest / 3 + 1 : 0);
}

// Appends the groups' codewords (no latch), the most significant first.
// Every byte of `digits` must be '0' ... '9'.
void AppendNumeric(std::span<const std::uint8_t> digits, std::vector<std::uint16_t>& out);

// The same codewords written from `out` on: NumericCodewordCount(digits.size()).
void CompactNumeric(std::span<const std::uint8_t> digits, std::uint16_t* out);

}  // namespace pdf417
