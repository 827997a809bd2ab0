// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "encoder/numeric_compaction.h"

#include <algorithm>
#include <array>

namespace pdf417 {

void CompactNumeric(std::span<const std::uint8_t> digits, std::uint16_t* out) {
  for (std::size_t start = 0; start < digits.size(); start += kNumericGroupDigits) {
    const std::size_t g = std::min(kNumericGroupDigits, digits.size() - start);
    // "1" and the group's digits, most significant first, as limbs of nine
    // digits, divided by 900^3 again and again: each remainder gives the next
    // three codewords from the right. Both fit 64 bits: a remainder times
    // 10^9 plus a limb stays below 7.3e17.
    constexpr std::uint64_t kLimb = 1000000000, kCube = 900 * 900 * 900;
    constexpr std::size_t kMostLimbs = (kNumericGroupDigits + 1 + 8) / 9;
    std::array<std::uint64_t, kMostLimbs> number{};
    const std::size_t length = g + 1;
    const std::size_t limbs = (length + 8) / 9;
    std::size_t digit = 0;  // of the "1" and the digits, the next to take
    for (std::size_t l = 0; l < limbs; ++l) {
      const std::size_t take = l == 0 ? length - 9 * (limbs - 1) : 9;
      std::uint64_t limb = 0;
      for (std::size_t k = 0; k < take; ++k, ++digit)
        limb = limb * 10 + (digit == 0 ? 1u : static_cast<std::uint64_t>(digits[start + digit - 1] - '0'));
      number[l] = limb;
    }
    // The base-900 digits from the least significant, three at a time.
    std::array<std::uint16_t, kNumericGroupDigits / 3 + 3> codewords{};
    std::size_t count = 0;
    std::size_t first = 0;  // leading zeros of the quotient are skipped
    while (first < limbs) {
      std::uint64_t remainder = 0;
      for (std::size_t i = first; i < limbs; ++i) {
        const std::uint64_t value = remainder * kLimb + number[i];
        number[i] = value / kCube;
        remainder = value % kCube;
      }
      for (int k = 0; k < 3; ++k, remainder /= 900) codewords[count++] = static_cast<std::uint16_t>(remainder % 900);
      while (first < limbs && number[first] == 0) ++first;
    }
    // The last three may hold leading zeros: the group has g / 3 + 1.
    const std::size_t written = g / 3 + 1;
    for (std::size_t i = written; i-- > 0;) *out++ = codewords[i];
  }
}

void AppendNumeric(std::span<const std::uint8_t> digits, std::vector<std::uint16_t>& out) {
  const std::size_t at = out.size();
  out.resize(at + NumericCodewordCount(digits.size()));
  CompactNumeric(digits, out.data() + at);
}

}  // namespace pdf417
