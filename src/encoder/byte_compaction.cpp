// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "encoder/byte_compaction.h"

namespace pdf417 {

// Packs bytes by base conversion, writing straight through `out`, which the caller has sized
// beforehand.
void CompactBytes(std::span<const std::uint8_t> bytes, std::uint16_t* out) {
  std::size_t i = 0;
  for (; i + 6 <= bytes.size(); i += 6) {
    std::uint64_t v = 0;  // below 2^48
    for (int b = 0; b < 6; ++b) v = v << 8 | bytes[i + b];
    // Remainders come least significant first; five digits suffice because 2^48 < 900^5.
    for (int digit = 4; digit >= 0; --digit) {
      out[digit] = static_cast<std::uint16_t>(v % 900);
      v /= 900;
    }
    out += 5;
  }
  for (; i < bytes.size(); ++i) *out++ = bytes[i];
}

}  // namespace pdf417
