// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The output stage for the C API, on the draw pass: the codewords are painted
// as they are, with the geometry the C API worked out.
#include "output/picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <new>

#include "output/placeable_metafile.h"
#include "output/png_file.h"
#include "output/svg_recorder.h"
#include "platform/little_endian.h"
#include "platform/native/emf_recorder.h"
#include "platform/platform.h"
#include "render/drawing_pass.h"
#include "render/frame.h"

namespace pdf417 {
namespace {

constexpr std::uint32_t kFileHeaderSize = 14;  // BITMAPFILEHEADER
constexpr std::uint32_t kInfoHeaderSize = 40;  // BITMAPINFOHEADER
constexpr std::uint32_t kPixelOffset = kFileHeaderSize + kInfoHeaderSize + 8;  // two RGBQUADs

// Bars black on white whatever the colours: the raster keeps one bit, and
// the files carry the colours in their palettes.
constexpr Colors kRasterColors{};

// Paints the picture on `target`, the symbol centred as the exports centre it.
void Paint(const SymbolPicture& picture, Surface& target, const Colors& colors) {
  SymbolSettings settings;
  settings.imageWidth = picture.imageWidth;
  settings.imageHeight = picture.imageHeight;
  settings.orientation = picture.orientation;
  settings.compactForm = picture.compact ? 1 : 0;
  settings.ecParameter = picture.ecLevel - 1;
  settings.frameStyle = static_cast<std::int16_t>(picture.frameStyle);
  SymbolCodewords codewords = *picture.codewords;

  RenderState state;
  state.target = &target;
  state.moduleWidth = picture.moduleWidth;
  state.rowHeight = picture.rowHeight;
  const bool rowsAlongX = picture.orientation % 2 == 0;
  const std::int64_t rowLength =
      (17 * std::int64_t{codewords.columnCount} + (picture.compact ? 36 : 69)) * picture.moduleWidth;
  const std::int64_t stack = std::int64_t{codewords.rowCount} * picture.rowHeight;
  const std::int64_t across = rowsAlongX ? picture.imageHeight : picture.imageWidth;
  const std::int64_t along = rowsAlongX ? picture.imageWidth : picture.imageHeight;
  const auto acrossMargin = static_cast<std::int32_t>(std::max<std::int64_t>((across - stack) / 2, 0));
  const auto alongMargin = static_cast<std::int32_t>(std::max<std::int64_t>((along - rowLength) / 2, 0));
  state.topMargin = rowsAlongX ? acrossMargin : alongMargin;
  state.leftMargin = rowsAlongX ? alongMargin : acrossMargin;
  state.stackExtent = static_cast<std::int32_t>(stack);

  state.barBrush = target.CreateSolidBrush(colors.barColor);
  state.backgroundBrush = target.CreateSolidBrush(colors.backgroundColor);
  state.measurePass = false;
  DrawSymbol(settings, codewords, state);
  if (picture.frameStyle == 1 || picture.frameStyle == 2) DrawFrame(settings, state, picture.frameStyle == 2);
  target.DeleteBrush(state.barBrush);
  target.DeleteBrush(state.backgroundBrush);
}

std::uint32_t PixelsPerMetre(std::int32_t dpi) {
  return static_cast<std::uint32_t>(std::lround(dpi / 0.0254));
}

bool RenderBmp(const SymbolPicture& picture, std::vector<std::uint8_t>& out) {
  const std::int64_t width = picture.imageWidth, height = picture.imageHeight;
  const std::int64_t imageSize = (width + 31) / 32 * 4 * height;
  if (imageSize > std::numeric_limits<std::uint32_t>::max() - kPixelOffset) return false;
  auto target = platform::CreateBitmapTarget(picture.imageWidth, picture.imageHeight, picture.resolution);
  if (!target) return false;
  Paint(picture, target->surface(), kRasterColors);

  std::array<std::uint8_t, kInfoHeaderSize> info{};
  PutU32(&info[0], kInfoHeaderSize);
  PutI32(&info[4], picture.imageWidth);
  PutI32(&info[8], picture.imageHeight);  // positive: bottom-up rows
  PutU16(&info[12], 1);                   // planes
  PutU16(&info[14], 1);                   // bits per pixel
  PutU32(&info[20], static_cast<std::uint32_t>(imageSize));
  if (picture.resolutionInBmp) {
    PutU32(&info[24], PixelsPerMetre(picture.resolution));
    PutU32(&info[28], PixelsPerMetre(picture.resolution));
  }
  const platform::Bytes dib = target->CaptureDib(info);
  if (dib.empty()) return false;

  out.resize(kFileHeaderSize + dib.size());
  out[0] = 'B';
  out[1] = 'M';
  PutU32(&out[2], static_cast<std::uint32_t>(out.size()));
  PutU32(&out[10], kPixelOffset);
  std::copy(dib.begin(), dib.end(), out.begin() + kFileHeaderSize);
  // Entry 0 paints the bars and entry 1 the background: RGBQUADs, blue first.
  const ColorRef table[2] = {picture.colors.barColor, picture.colors.backgroundColor};
  for (int i = 0; i < 2; ++i) {
    std::uint8_t* entry = &out[kFileHeaderSize + kInfoHeaderSize + 4 * i];
    entry[0] = static_cast<std::uint8_t>(table[i] >> 16 & 0xFF);
    entry[1] = static_cast<std::uint8_t>(table[i] >> 8 & 0xFF);
    entry[2] = static_cast<std::uint8_t>(table[i] & 0xFF);
    entry[3] = 0;
  }
  return true;
}

bool RenderWmf(const SymbolPicture& picture, std::vector<std::uint8_t>& out) {
  const auto header = PlaceableHeader(picture.imageWidth, picture.imageHeight, picture.resolution);
  auto target = platform::CreateMetafileTarget(picture.imageWidth, picture.imageHeight, picture.resolution);
  if (!target) return false;
  Paint(picture, target->surface(), picture.colors);
  const platform::Bytes metafile = target->Finish();
  if (metafile.empty()) return false;
  out.assign(header.begin(), header.end());
  out.insert(out.end(), metafile.begin(), metafile.end());
  return true;
}

bool RenderEmf(const SymbolPicture& picture, std::vector<std::uint8_t>& out) {
  native::EmfRecorder recorder(picture.imageWidth, picture.imageHeight, picture.resolution);
  Paint(picture, recorder, picture.colors);
  const platform::Bytes metafile = recorder.Finish();
  if (metafile.empty()) return false;
  out.assign(metafile.begin(), metafile.end());
  return true;
}

// The palette as the BMP's: entry 0 the bars, entry 1 the background.
bool RenderPng(const SymbolPicture& picture, std::vector<std::uint8_t>& out) {
  std::vector<std::uint8_t> pixels;
  std::size_t rowBytes = 0;
  if (!RenderPixels(picture, pixels, rowBytes)) return false;
  for (std::uint8_t& byte : pixels) byte = static_cast<std::uint8_t>(~byte);
  return EncodePng(picture.imageWidth, picture.imageHeight, pixels, rowBytes,
                   {picture.colors.barColor, picture.colors.backgroundColor}, picture.resolution, out);
}

bool RenderSvg(const SymbolPicture& picture, std::vector<std::uint8_t>& out) {
  SvgRecorder recorder(picture.imageWidth, picture.imageHeight, picture.resolution);
  Paint(picture, recorder, picture.colors);
  const std::string document = recorder.Finish();
  out.assign(document.begin(), document.end());
  return true;
}

}  // namespace

bool RenderPicture(const SymbolPicture& picture, PictureFormat format, std::vector<std::uint8_t>& out) {
  out.clear();
  if (picture.codewords == nullptr || picture.imageWidth <= 0 || picture.imageHeight <= 0) return false;
  bool done = false;
  try {
    switch (format) {
      case PictureFormat::kBmp: done = RenderBmp(picture, out); break;
      case PictureFormat::kWmf: done = RenderWmf(picture, out); break;
      case PictureFormat::kEmf: done = RenderEmf(picture, out); break;
      case PictureFormat::kPng: done = RenderPng(picture, out); break;
      case PictureFormat::kSvg: done = RenderSvg(picture, out); break;
    }
  } catch (const std::bad_alloc&) {
    done = false;
  }
  if (!done) out.clear();
  return done;
}

bool RenderPixels(const SymbolPicture& picture, std::vector<std::uint8_t>& out, std::size_t& rowBytes) {
  out.clear();
  if (picture.codewords == nullptr || picture.imageWidth <= 0 || picture.imageHeight <= 0) return false;
  try {
    auto target = platform::CreateBitmapTarget(picture.imageWidth, picture.imageHeight, picture.resolution);
    if (!target) return false;
    Paint(picture, target->surface(), kRasterColors);
    const std::array<std::uint8_t, kInfoHeaderSize> info{};
    const platform::Bytes dib = target->CaptureDib(info);
    const auto width = static_cast<std::size_t>(picture.imageWidth);
    const auto height = static_cast<std::size_t>(picture.imageHeight);
    const std::size_t stride = (width + 31) / 32 * 4;
    rowBytes = (width + 7) / 8;
    if (dib.size() < kInfoHeaderSize + 8 + stride * height) return false;
    out.resize(rowBytes * height);
    // The raster keeps the background as 1 and its rows bottom-up.
    const std::uint8_t lastMask = static_cast<std::uint8_t>(0xFF << (8 * rowBytes - width));
    for (std::size_t y = 0; y < height; ++y) {
      const std::uint8_t* from = dib.data() + kInfoHeaderSize + 8 + (height - 1 - y) * stride;
      std::uint8_t* to = out.data() + y * rowBytes;
      for (std::size_t i = 0; i < rowBytes; ++i) to[i] = static_cast<std::uint8_t>(~from[i]);
      to[rowBytes - 1] &= lastMask;
    }
    return true;
  } catch (const std::bad_alloc&) {
    out.clear();
    return false;
  }
}

}  // namespace pdf417
