// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "support/symbol_pixels.h"

#include <gtest/gtest.h>

#include "output/picture.h"

namespace pdf417::testing {

// Renders codewords through RenderPixels into packed bits, then widens these to one grey byte a
// pixel for the decoder.
GreyImage PaintSymbol(const SymbolCodewords& symbol, int ecLevel, int module, int rowHeight) {
  SymbolPicture picture;
  picture.codewords = &symbol;
  picture.ecLevel = ecLevel;
  picture.moduleWidth = module;
  picture.rowHeight = rowHeight;
  // Start, stop and the two row indicators add four 17-module columns, and the stop pattern one
  // more module: 3 columns at module 2 give (17 * 7 + 1) * 2 = 240 pixels.
  picture.imageWidth = (17 * (symbol.columnCount + 4) + 1) * module;
  picture.imageHeight = symbol.rowCount * rowHeight;
  std::vector<std::uint8_t> bits;
  std::size_t rowBytes = 0;
  GreyImage image{picture.imageWidth, picture.imageHeight, {}};
  if (!RenderPixels(picture, bits, rowBytes)) {
    ADD_FAILURE() << "RenderPixels refused the symbol";
    // The test goes on after the failure, with an image that has its size but no pixels.
    return image;
  }
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const bool bar = (bits[static_cast<std::size_t>(y) * rowBytes + x / 8] >> (7 - x % 8) & 1) != 0;
      image.pixels[static_cast<std::size_t>(y) * image.width + x] = bar ? 0 : 255;
    }
  }
  return image;
}

}  // namespace pdf417::testing
