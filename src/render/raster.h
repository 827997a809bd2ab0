// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/module_grid.h"
#include "render/placement.h"

namespace pdf417 {

// One-bit pixel rows to paint into. `top` is the image's top row and `step`
// the bytes from one row to the one below it (negative for a bottom-up DIB).
// Pixel x of a row is bit 7 - x % 8 of byte x / 8; the bits and bytes past
// `width` up to rowBytes are padding and are left 0.
struct PixelRows {
  std::uint8_t* top = nullptr;
  std::ptrdiff_t step = 0;
  std::int32_t width = 0, height = 0;
  std::size_t rowBytes = 0;
  bool zeroed = false;  // every byte is 0 already (fresh from calloc)
};

struct RasterColors {
  bool bar = false;         // the bit of a bar's pixels
  bool background = true;   // the bit of every other pixel
  bool frame = false;       // the bit of the frame's lines: the default pen is black
};

// Paints the placed symbol: each device row of modules is expanded once into
// a pixel row, which is copied to the other pixel rows it covers; the rest
// is background. Then the frame's lines are drawn. What lies outside the
// image is clipped.
void RasterizeSymbol(const ModuleGrid& grid, const Placement& placement, RasterColors colors,
                     int frameStyle, const PixelRows& rows);

}  // namespace pdf417
