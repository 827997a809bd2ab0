// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

namespace pdf417::testing {

// Element widths ("81111113", a bar first) as modules ("11111111010101000").
inline std::string ModulesOfWidths(const std::string& widths) {
  std::string modules;
  bool bar = true;
  for (char digit : widths) {
    modules.append(static_cast<std::size_t>(digit - '0'), bar ? '1' : '0');
    bar = !bar;
  }
  return modules;
}

// The element widths of the low `modules` bits of a pattern word, the
// leftmost element first.
inline std::string WidthsOf(std::uint32_t pattern, int modules = 17) {
  std::string widths;
  int run = 0;
  for (int bit = modules - 1; bit >= 0; --bit) {
    ++run;
    if (bit == 0 || (pattern >> bit & 1) != (pattern >> (bit - 1) & 1)) {
      widths += static_cast<char>('0' + run);
      run = 0;
    }
  }
  return widths;
}

}  // namespace pdf417::testing
