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

// The four bars of a codeword pattern (or of the start pattern) as offsets
// from the pattern's left edge and widths, in modules: what the painter lays
// out, worked out once at compile time instead of bit by bit per bar.
struct PatternBars {
  std::array<std::uint8_t, 4> offset{};
  std::array<std::uint8_t, 4> width{};
};

constexpr PatternBars BarsOf(std::uint32_t pattern) {
  PatternBars bars;
  int count = 0;
  bool inBar = false;
  for (int module = 0; module < 17; ++module) {
    const bool bar = (pattern >> (16 - module) & 1) != 0;
    if (bar && !inBar) {
      if (count == 4) break;  // never: a pattern has four bars
      bars.offset[count++] = static_cast<std::uint8_t>(module);
    }
    if (bar) ++bars.width[count - 1];
    inBar = bar;
  }
  return bars;
}

inline constexpr PatternBars kStartBars = BarsOf(kStartPattern);
extern const std::array<std::array<PatternBars, kCodewordValues>, 3> kClusterBars;

// The bars of codeword `value` in row `row`: rows cycle through clusters 0, 3, 6.
// A value outside 0 ... 928 is never looked up; it gives the start pattern's.
const PatternBars& CodewordBars(int row, int value);

// Row indicators carry the row count, column count and error-correction level
// (ecParameter + 1) of the symbol.
int LeftRowIndicator(int row, const SymbolCodewords& symbol, int ecParameter);
int RightRowIndicator(int row, const SymbolCodewords& symbol, int ecParameter);

}  // namespace pdf417
