// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>

#include "encoder/symbol_codewords.h"

namespace pdf417 {

// A pattern word holds one codeword's 17 modules in its low 17 bits: bit 16 is
// the leftmost module, bit 0 the rightmost; 1 is a bar, 0 a space. Higher bits
// are ignored.
constexpr int kCodewordValues = 929;
extern const std::array<std::array<std::uint32_t, kCodewordValues>, 3> kClusterPatterns;

constexpr std::uint32_t kStartPattern = 0x1FEA8;  // widths 81111113

// A width string: one digit per element from the left, each the element's
// width in modules (1 ... 8), NUL-terminated. The matching colour string has
// one letter per element, 'b' a bar and 'w' a space.
struct RunLengths {
  std::array<char, 18> digits{};
  const char* c_str() const { return digits.data(); }
};

inline constexpr const char* kCodewordColors = "bwbwbwbw";
inline constexpr const char* kStopColors = "bwbwbwbwb";
inline constexpr const char* kStopWidths = "711311121";
inline constexpr const char* kCompactStopColors = "bw";  // one-module bar, one-module space
inline constexpr const char* kCompactStopWidths = "11";

RunLengths PatternToRunLengths(std::uint32_t pattern);

// The pattern of codeword `value` in row `row`: rows cycle through clusters 0, 3, 6.
// A value outside 0 ... 928 is never looked up; it gives the start pattern.
std::uint32_t CodewordPattern(int row, int value);

// Row indicators carry the row count, column count and error-correction level
// (ecParameter + 1) of the symbol.
int LeftRowIndicator(int row, const SymbolCodewords& symbol, int ecParameter);
int RightRowIndicator(int row, const SymbolCodewords& symbol, int ecParameter);

}  // namespace pdf417
