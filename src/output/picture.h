// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/symbol_settings.h"
#include "encoder/symbol_codewords.h"
#include "output/layout.h"

namespace pdf417 {

enum class PictureFormat { kBmp, kWmf, kEmf, kPng, kSvg };

// A format's name as hosts and file names give it, in any case: "bmp",
// "wmf", "emf", "png" or "svg"; nothing for any other.
std::optional<PictureFormat> PictureFormatNamed(std::string_view name);
// The format's name, in lower case.
const char* PictureFormatName(PictureFormat format);

// The 16-bit coordinates of a Windows metafile: its largest side in pixels.
constexpr std::int32_t kLargestMetafileSide = 32767;

// The laid-out picture as whole file bytes in `out`. False (and `out` empty)
// when the picture cannot be made: too large for the format or the 32-bit
// range, or no memory. A transparent background is drawn only in PNG and SVG;
// the caller refuses it for the others (FormatShowsTransparency).
bool RenderPicture(const LaidOutPicture& picture, PictureFormat format, std::vector<std::uint8_t>& out);
constexpr bool FormatShowsTransparency(PictureFormat format) {
  return format == PictureFormat::kPng || format == PictureFormat::kSvg;
}

// The BMP file's size, 0 when it leaves the format's 32-bit size field.
std::uint64_t BmpFileSize(const LaidOutPicture& picture);
// The BMP file into `out`, BmpFileSize bytes that are all 0: a block the
// caller returns as it is, with no copy.
void WriteBmp(const LaidOutPicture& picture, std::uint8_t* out);

// The picture as one bit a pixel, top row first, PixelRowBytes a row, the
// leftmost pixel in the most significant bit, 1 where the pixel has the bar
// colour, into `out` (PixelRowBytes * height bytes, all 0).
std::uint64_t PixelRowBytes(const LaidOutPicture& picture);
void WritePixels(const LaidOutPicture& picture, std::uint8_t* out);

// A picture of codewords at pixel sizes and an explicit image, laid out on
// the spot: for tests and benchmarks that start from codewords.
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

bool RenderPicture(const SymbolPicture& picture, PictureFormat format, std::vector<std::uint8_t>& out);
bool RenderPixels(const SymbolPicture& picture, std::vector<std::uint8_t>& out, std::size_t& rowBytes);

}  // namespace pdf417
