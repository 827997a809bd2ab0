// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "encoder/numeric_compaction.h"

#include <algorithm>
#include <array>

namespace pdf417 {

void AppendNumeric(std::span<const std::uint8_t> digits, std::vector<std::uint16_t>& out) {
  for (std::size_t start = 0; start < digits.size(); start += kNumericGroupDigits) {
    const std::size_t g = std::min(kNumericGroupDigits, digits.size() - start);
    // "1" and the group's digits, most significant first, as base-1000
    // limbs, divided by 900 again and again; each remainder is the next
    // codeword from the right.
    constexpr std::size_t kMostLimbs = (kNumericGroupDigits + 1 + 2) / 3;
    std::array<std::uint32_t, kMostLimbs> number{};
    const std::size_t length = g + 1;
    const std::size_t limbs = (length + 2) / 3;
    std::size_t digit = 0;  // of the "1" and the digits, the next to take
    for (std::size_t l = 0; l < limbs; ++l) {
      const std::size_t take = l == 0 ? length - 3 * (limbs - 1) : 3;
      std::uint32_t limb = 0;
      for (std::size_t k = 0; k < take; ++k, ++digit) limb = limb * 10 + (digit == 0 ? 1u : static_cast<std::uint32_t>(digits[start + digit - 1] - '0'));
      number[l] = limb;
    }
    std::array<std::uint16_t, kNumericGroupDigits / 3 + 1> codewords{};
    std::size_t count = 0;
    std::size_t first = 0;  // leading zeros of the quotient are skipped
    while (first < limbs) {
      std::uint32_t remainder = 0;
      for (std::size_t i = first; i < limbs; ++i) {
        const std::uint32_t value = remainder * 1000 + number[i];
        number[i] = value / 900;
        remainder = value % 900;
      }
      codewords[count++] = static_cast<std::uint16_t>(remainder);
      while (first < limbs && number[first] == 0) ++first;
    }
    for (std::size_t i = count; i-- > 0;) out.push_back(codewords[i]);
  }
}

}  // namespace pdf417
