// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "support/symbol_pixels.h"

#include <string_view>

#include "render/patterns.h"

namespace pdf417::testing {

GreyImage PaintSymbol(const SymbolCodewords& symbol, int ecLevel, int module, int rowHeight) {
  const int c = symbol.columnCount;
  const int modules = 17 * (c + 3) + 18;
  GreyImage image{modules * module, symbol.rowCount * rowHeight, {}};
  image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, 255);
  for (int row = 0; row < symbol.rowCount; ++row) {
    std::vector<bool> bars;
    auto word = [&](std::uint32_t pattern) {
      for (int m = 16; m >= 0; --m) bars.push_back((pattern >> m & 1) != 0);
    };
    word(kStartPattern);
    const auto& cluster = kClusterPatterns[static_cast<std::size_t>(row % 3)];
    word(cluster[static_cast<std::size_t>(LeftRowIndicator(row, symbol, ecLevel - 1))]);
    for (int i = 0; i < c; ++i) word(cluster[symbol.codewords[static_cast<std::size_t>(row * c + i)]]);
    word(cluster[static_cast<std::size_t>(RightRowIndicator(row, symbol, ecLevel - 1))]);
    bool bar = true;
    for (char width : std::string_view(kStopWidths)) {
      for (int m = 0; m < width - '0'; ++m) bars.push_back(bar);
      bar = !bar;
    }
    for (int y = row * rowHeight; y < (row + 1) * rowHeight; ++y) {
      for (std::size_t m = 0; m < bars.size(); ++m) {
        if (!bars[m]) continue;
        for (int x = 0; x < module; ++x)
          image.pixels[static_cast<std::size_t>(y) * image.width + m * module + x] = 0;
      }
    }
  }
  return image;
}

}  // namespace pdf417::testing
