// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>

namespace pdf417 {

constexpr int kPrime = 929;  // codewords are integers modulo this prime

// Error-correction codewords for parameter t (0 ... 8): 2^(t+2). The level
// that row indicators carry is t + 1.
constexpr int ErrorCorrectionCount(int ecParameter) { return 4 << ecParameter; }

// Writes the 2^(t+2) error-correction codewords of `symbol`'s leading
// codewords into its tail: symbol.size() - k data codewords are read.
void ComputeErrorCorrection(int ecParameter, std::span<std::uint16_t> symbol);

// The same by error-correction level as the row indicators count it, 0 ... 8:
// 2^(level+1) codewords. Level 0 has a generator polynomial of its own, which
// the exports never use.
constexpr int ErrorCorrectionCodewords(int level) { return 2 << level; }
void ComputeLevelErrorCorrection(int level, std::span<std::uint16_t> symbol);

}  // namespace pdf417
