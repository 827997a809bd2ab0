// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The pictures of the C API: any colours, any resolution, into memory.
#include "output/picture.h"

#include <array>
#include <cmath>
#include <limits>
#include <new>

#include "base/little_endian.h"
#include "output/placeable_metafile.h"
#include "output/png_file.h"
#include "output/svg_recorder.h"
#include "platform/platform.h"
#include "render/micro_grid.h"
#include "render/module_grid.h"
#include "render/placement.h"
#include "render/raster.h"
#include "render/rectangle_path.h"

namespace pdf417 {
namespace {

constexpr std::uint32_t kBmpHeaders = 14 + 40 + 8;  // file header, info header, two RGBQUADs

struct Laid {
  ModuleGrid grid;
  Placement placement;
};

bool LayOut(const SymbolPicture& picture, Laid& laid) {
  if (picture.codewords == nullptr || picture.imageWidth <= 0 || picture.imageHeight <= 0) return false;
  if (picture.micro) {
    if (!BuildMicroModuleGrid(*picture.codewords, laid.grid)) return false;
  } else {
    BuildModuleGrid(*picture.codewords, picture.ecLevel, picture.compact, laid.grid);
  }
  return PlaceSymbol(laid.grid, picture.imageWidth, picture.imageHeight, picture.orientation,
                     picture.moduleWidth, picture.rowHeight, laid.placement);
}

std::uint64_t RowBytes(std::int32_t width, int alignBits) {
  return (static_cast<std::uint64_t>(width) + alignBits - 1) / alignBits * (alignBits / 8);
}

// Palette entry 0 is the bar colour and 1 the background, so that black on
// white is the exports' own colour table; the frame's lines take entry 0.
constexpr RasterColors kPaletteBits{false, true, false};

bool Bmp(const SymbolPicture& picture, const Laid& laid, std::vector<std::uint8_t>& out) {
  const std::uint64_t stride = RowBytes(picture.imageWidth, 32);
  const std::uint64_t imageSize = stride * static_cast<std::uint64_t>(picture.imageHeight);
  if (imageSize > std::numeric_limits<std::uint32_t>::max() - kBmpHeaders) return false;
  out.assign(static_cast<std::size_t>(kBmpHeaders + imageSize), 0);
  std::uint8_t* h = out.data();
  h[0] = 'B', h[1] = 'M';
  PutU32(h + 2, static_cast<std::uint32_t>(out.size()));
  PutU32(h + 10, kBmpHeaders);
  PutU32(h + 14, 40);  // BITMAPINFOHEADER
  PutI32(h + 18, picture.imageWidth);
  PutI32(h + 22, picture.imageHeight);  // positive: bottom-up rows
  PutU16(h + 26, 1);
  PutU16(h + 28, 1);
  PutU32(h + 34, static_cast<std::uint32_t>(imageSize));
  if (picture.resolutionInBmp) {
    const auto perMetre = static_cast<std::uint32_t>(std::lround(picture.resolution / 0.0254));
    PutU32(h + 38, perMetre);
    PutU32(h + 42, perMetre);
  }
  for (int entry = 0; entry < 2; ++entry) {
    const ColorRef color = entry == 0 ? picture.colors.barColor : picture.colors.backgroundColor;
    std::uint8_t* quad = h + 54 + 4 * entry;  // RGBQUAD: blue, green, red, 0
    quad[0] = static_cast<std::uint8_t>(color >> 16), quad[1] = static_cast<std::uint8_t>(color >> 8);
    quad[2] = static_cast<std::uint8_t>(color);
  }
  const PixelRows rows{h + kBmpHeaders + (static_cast<std::size_t>(picture.imageHeight) - 1) * stride,
                       -static_cast<std::ptrdiff_t>(stride), picture.imageWidth, picture.imageHeight,
                       static_cast<std::size_t>(stride), true};
  RasterizeSymbol(laid.grid, laid.placement, kPaletteBits, picture.frameStyle, rows);
  return true;
}

bool Recorded(const SymbolPicture& picture, const Laid& laid, std::unique_ptr<platform::MetafileTarget> target,
              std::span<const std::uint8_t> header, std::vector<std::uint8_t>& out) {
  if (!target) return false;
  DrawSymbolRects(target->surface(), laid.grid, laid.placement, picture.colors, picture.frameStyle);
  const platform::Bytes bytes = target->Finish();
  if (bytes.empty()) return false;
  out.reserve(header.size() + bytes.size());
  out.assign(header.begin(), header.end());
  out.insert(out.end(), bytes.begin(), bytes.end());
  return true;
}

bool Pixels(const SymbolPicture& picture, const Laid& laid, RasterColors colors, std::vector<std::uint8_t>& out,
            std::size_t& rowBytes) {
  const std::uint64_t bytes = RowBytes(picture.imageWidth, 8);
  const std::uint64_t size = bytes * static_cast<std::uint64_t>(picture.imageHeight);
  if (size > std::numeric_limits<std::size_t>::max() / 2) return false;
  out.assign(static_cast<std::size_t>(size), 0);
  rowBytes = static_cast<std::size_t>(bytes);
  RasterizeSymbol(laid.grid, laid.placement, colors, picture.frameStyle,
                  {out.data(), static_cast<std::ptrdiff_t>(bytes), picture.imageWidth, picture.imageHeight, rowBytes, true});
  return true;
}

bool Png(const SymbolPicture& picture, const Laid& laid, std::vector<std::uint8_t>& out) {
  std::vector<std::uint8_t> rows;
  std::size_t rowBytes = 0;
  if (!Pixels(picture, laid, kPaletteBits, rows, rowBytes)) return false;
  return EncodePng(picture.imageWidth, picture.imageHeight, rows, rowBytes,
                   {picture.colors.barColor, picture.colors.backgroundColor}, picture.resolution, out);
}

bool Svg(const SymbolPicture& picture, const Laid& laid, std::vector<std::uint8_t>& out) {
  SvgRecorder recorder(picture.imageWidth, picture.imageHeight, picture.resolution);
  DrawSymbolRects(recorder, laid.grid, laid.placement, picture.colors, picture.frameStyle);
  const std::string document = recorder.Finish();
  out.assign(document.begin(), document.end());
  return true;
}

}  // namespace

bool RenderPicture(const SymbolPicture& picture, PictureFormat format, std::vector<std::uint8_t>& out) {
  out.clear();
  bool made = false;
  try {
    Laid laid;
    if (!LayOut(picture, laid)) return false;
    const std::int32_t w = picture.imageWidth, h = picture.imageHeight;
    switch (format) {
      case PictureFormat::kBmp:
        made = Bmp(picture, laid, out);
        break;
      case PictureFormat::kWmf:
        made = Recorded(picture, laid, platform::CreateMetafileTarget(w, h, picture.resolution),
                        PlaceableHeader(w, h, picture.resolution), out);
        break;
      case PictureFormat::kEmf:
        made = Recorded(picture, laid, platform::CreateEnhancedMetafileRecording(w, h, picture.resolution), {}, out);
        break;
      case PictureFormat::kPng:
        made = Png(picture, laid, out);
        break;
      case PictureFormat::kSvg:
        made = Svg(picture, laid, out);
        break;
    }
  } catch (const std::bad_alloc&) {
    made = false;
  }
  if (!made) out.clear();
  return made;
}

bool RenderPixels(const SymbolPicture& picture, std::vector<std::uint8_t>& out, std::size_t& rowBytes) {
  out.clear();
  try {
    Laid laid;
    if (!LayOut(picture, laid)) return false;
    if (Pixels(picture, laid, {true, false, true}, out, rowBytes)) return true;
  } catch (const std::bad_alloc&) {
  }
  out.clear();
  return false;
}

}  // namespace pdf417
