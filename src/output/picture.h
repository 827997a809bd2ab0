// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

#include "encoder/symbol_codewords.h"
#include "base/symbol_settings.h"

namespace pdf417 {

// Everything one picture of an encoded symbol needs, and nothing
// process-wide: what the C API hands the output stage.
struct SymbolPicture {
  const SymbolCodewords* codewords = nullptr;
  int ecLevel = 0;  // what the row indicators carry, 0 ... 8 (the exports' t + 1)
  bool compact = false;
  bool micro = false;  // MicroPDF417: the grid of BuildMicroModuleGrid
  std::int32_t imageWidth = 0, imageHeight = 0;
  std::int32_t moduleWidth = 1, rowHeight = 1;  // pixels
  int orientation = 0;                          // 0 upright, 1 90 ccw, 2 180, 3 90 cw
  int frameStyle = 0;                           // 0 none, 1 dashed, 2 solid
  Colors colors;
  std::int32_t resolution = 96;  // dots per inch
  bool resolutionInBmp = false;  // pixels per metre in the BMP header (the exports write 0)
};

enum class PictureFormat { kBmp, kWmf, kEmf, kPng, kSvg };

// The symbol centred in the image, whole file bytes in `out`. False (and
// `out` empty) when the picture cannot be made: too large for the format or
// the 32-bit range, or no memory.
bool RenderPicture(const SymbolPicture& picture, PictureFormat format, std::vector<std::uint8_t>& out);

// The picture as one bit a pixel, top row first, rowBytes = (width + 7) / 8
// bytes a row, the leftmost pixel in the most significant bit, 1 where the
// pixel has the bar colour.
bool RenderPixels(const SymbolPicture& picture, std::vector<std::uint8_t>& out, std::size_t& rowBytes);

}  // namespace pdf417
