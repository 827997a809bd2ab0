// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "encoder/numeric_compaction.h"

#include <algorithm>
#include <array>

namespace pdf417 {

void AppendNumeric(std::span<const std::uint8_t> digits, std::vector<std::uint16_t>& out) {
  for (std::size_t start = 0; start < digits.size(); start += kNumericGroupDigits) {
    const std::size_t g = std::min(kNumericGroupDigits, digits.size() - start);
    // "1" and the group's digits, most significant first, divided by 900
    // again and again; each remainder is the next codeword from the right.
    std::array<std::uint8_t, kNumericGroupDigits + 1> number{};
    number[0] = 1;
    for (std::size_t i = 0; i < g; ++i) number[i + 1] = static_cast<std::uint8_t>(digits[start + i] - '0');
    const std::size_t length = g + 1;
    std::array<std::uint16_t, kNumericGroupDigits / 3 + 1> codewords{};
    std::size_t count = 0;
    std::size_t first = 0;  // leading zeros of the quotient are skipped
    while (first < length) {
      unsigned remainder = 0;
      for (std::size_t i = first; i < length; ++i) {
        const unsigned value = remainder * 10 + number[i];
        number[i] = static_cast<std::uint8_t>(value / 900);
        remainder = value % 900;
      }
      codewords[count++] = static_cast<std::uint16_t>(remainder);
      while (first < length && number[first] == 0) ++first;
    }
    for (std::size_t i = count; i-- > 0;) out.push_back(codewords[i]);
  }
}

}  // namespace pdf417
