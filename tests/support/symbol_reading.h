// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pdf417/pdf417.h"
#include "support/decode.h"

namespace pdf417::testing {

// A symbol of the C API as the reader takes it: its one-bit pixels, a byte a
// pixel, bars black.
inline std::optional<DecodedSymbol> ReadSymbol(const pdf417_symbol* symbol) {
  unsigned char* pixels = nullptr;
  std::size_t size = 0;
  int rowBytes = 0;
  if (pdf417_write_pixels(symbol, &pixels, &size, &rowBytes) != PDF417_OK) return std::nullopt;
  int width = 0, height = 0;
  pdf417_symbol_info(symbol, nullptr, nullptr, &width, &height);
  GreyImage image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool bar = (pixels[static_cast<std::size_t>(y) * rowBytes + x / 8] >> (7 - x % 8) & 1) != 0;
      image.pixels[static_cast<std::size_t>(y) * width + x] = bar ? 0 : 255;
    }
  }
  pdf417_free(pixels);
  return DecodePdf417Symbol(image);
}

// A symbol's picture in a format, written to memory.
inline std::vector<std::uint8_t> PictureBytes(const pdf417_symbol* symbol, const char* format) {
  unsigned char* data = nullptr;
  std::size_t size = 0;
  EXPECT_EQ(pdf417_write_memory(symbol, format, &data, &size), PDF417_OK) << format << ": " << pdf417_last_error();
  std::vector<std::uint8_t> bytes(data, data + size);
  pdf417_free(data);
  return bytes;
}

// A symbol's rows of modules as the C API gives them, '1' a bar.
inline std::vector<std::string> SymbolRows(const pdf417_symbol* symbol) {
  unsigned char* bits = nullptr;
  std::size_t size = 0;
  int rows = 0, width = 0, rowBytes = 0;
  EXPECT_EQ(pdf417_symbol_modules(symbol, &bits, &size, &rows, &width, &rowBytes), PDF417_OK);
  std::vector<std::string> out;
  for (int r = 0; r < rows; ++r) {
    std::string line;
    for (int x = 0; x < width; ++x) line += bits[r * rowBytes + x / 8] >> (7 - x % 8) & 1 ? '1' : '0';
    out.push_back(line);
  }
  pdf417_free(bits);
  return out;
}

}  // namespace pdf417::testing
