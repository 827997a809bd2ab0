// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>

namespace pdf417 {

// A pattern word holds a pattern's modules in its low bits: for a codeword's
// 17 modules bit 16 is the leftmost module and bit 0 the rightmost; 1 is a
// bar, 0 a space. Higher bits are 0.
constexpr int kCodewordValues = 929;
extern const std::array<std::array<std::uint32_t, kCodewordValues>, 3> kClusterPatterns;

constexpr std::uint32_t kStartPattern = 0x1FEA8;  // widths 81111113, 17 modules
constexpr std::uint32_t kStopPattern = 0x3FA29;   // widths 711311121, 18 modules
constexpr int kStopModules = 18;
constexpr std::uint32_t kCompactStopPattern = 0x2;  // a one-module bar and a one-module space
constexpr int kCompactStopModules = 2;

// The pattern of codeword `value` (0 ... 928) in row `row`: rows cycle
// through clusters 0, 3 and 6.
inline std::uint32_t CodewordPattern(int row, int value) { return kClusterPatterns[row % 3][value]; }

// Row indicators carry the symbol's row count, column count and
// error-correction level (0 ... 8).
int LeftRowIndicator(int row, int rows, int columns, int ecLevel);
int RightRowIndicator(int row, int rows, int columns, int ecLevel);

}  // namespace pdf417
