// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

// The one-bit BMP as both ways in write it: the file header, the info header
// and the two-entry colour table, field by field.

#include <cstdint>

#include "base/little_endian.h"
#include "base/symbol_settings.h"

namespace pdf417 {

constexpr std::uint32_t kBmpFileHeaderSize = 14;  // BITMAPFILEHEADER
constexpr std::uint32_t kBmpInfoHeaderSize = 40;  // BITMAPINFOHEADER
constexpr std::uint32_t kBmpPaletteSize = 8;      // two RGBQUADs
constexpr std::uint32_t kBmpPixelOffset = kBmpFileHeaderSize + kBmpInfoHeaderSize + kBmpPaletteSize;

inline void WriteBmpFileHeader(std::uint8_t* h, std::uint32_t fileSize) {
  h[0] = 'B', h[1] = 'M';
  PutU32(h + 2, fileSize);
  PutU32(h + 6, 0);  // reserved
  PutU32(h + 10, kBmpPixelOffset);
}

// Positive height: bottom-up rows. No colour counts; the resolution in
// pixels per metre, 0 for none.
inline void WriteBmpInfoHeader(std::uint8_t* h, std::int32_t width, std::int32_t height, std::uint32_t imageSize,
                               std::uint32_t pixelsPerMetre) {
  PutU32(h, kBmpInfoHeaderSize);
  PutI32(h + 4, width);
  PutI32(h + 8, height);
  PutU16(h + 12, 1);  // planes
  PutU16(h + 14, 1);  // bits per pixel
  PutU32(h + 16, 0);  // BI_RGB
  PutU32(h + 20, imageSize);
  PutU32(h + 24, pixelsPerMetre);
  PutU32(h + 28, pixelsPerMetre);
  PutU32(h + 32, 0);  // colours used: all
  PutU32(h + 36, 0);  // colours important: all
}

// Entry 0 then entry 1, each RGBQUAD blue, green, red, 0.
inline void WriteBmpPalette(std::uint8_t* h, ColorRef entry0, ColorRef entry1) {
  const ColorRef colors[2] = {entry0, entry1};
  for (int i = 0; i < 2; ++i) {
    std::uint8_t* quad = h + 4 * i;
    quad[0] = static_cast<std::uint8_t>(colors[i] >> 16);
    quad[1] = static_cast<std::uint8_t>(colors[i] >> 8);
    quad[2] = static_cast<std::uint8_t>(colors[i]);
    quad[3] = 0;
  }
}

}  // namespace pdf417
