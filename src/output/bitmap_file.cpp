// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include <array>
#include <cstdint>
#include <limits>

#include "base/little_endian.h"
#include "output/output_records.h"
#include "output/symbol_layout.h"
#include "platform/platform.h"

namespace pdf417 {
namespace {

constexpr std::uint32_t kFileHeaderSize = 14;  // BITMAPFILEHEADER
constexpr std::uint32_t kInfoHeaderSize = 40;  // BITMAPINFOHEADER
constexpr std::uint32_t kPixelOffset = kFileHeaderSize + kInfoHeaderSize + 8;  // two RGBQUADs

std::array<std::uint8_t, kInfoHeaderSize> InfoHeader(std::int32_t width, std::int32_t height,
                                                     std::uint32_t imageSize) {
  std::array<std::uint8_t, kInfoHeaderSize> h{};
  PutU32(&h[0], kInfoHeaderSize);
  PutI32(&h[4], width);
  PutI32(&h[8], height);  // positive: bottom-up rows
  PutU16(&h[12], 1);      // planes
  PutU16(&h[14], 1);      // bits per pixel
  PutU32(&h[16], 0);      // BI_RGB
  PutU32(&h[20], imageSize);
  return h;  // no physical resolution and no colour counts: the rest stays 0
}

}  // namespace

bool SaveAsBmp(SymbolRecords& records, const Colors& colors, std::int32_t resolution,
               const char* path) {
  const SymbolSettings& settings = records.settings;
  const std::int64_t width = settings.imageWidth, height = settings.imageHeight;
  if (path == nullptr || width <= 0 || height <= 0) return false;
  const std::int64_t stride = (width + 31) / 32 * 4;
  const std::int64_t imageSize = stride * height;
  // The file's size field is 32 bits wide, and the whole file must fit it.
  if (imageSize > std::numeric_limits<std::uint32_t>::max() - kPixelOffset) return false;

  auto target = platform::CreateBitmapTarget(settings.imageWidth, settings.imageHeight, resolution);
  if (!target) return false;
  SymbolLayout layout;
  if (!LayOutSymbol(records, target->Resolution(AlongRows(settings)), layout)) return false;

  const auto info = InfoHeader(settings.imageWidth, settings.imageHeight,
                               static_cast<std::uint32_t>(imageSize));
  const platform::Bytes dib = target->Draw(layout.grid, layout.placement, colors, settings.frameStyle, info);
  if (dib.empty()) return false;

  std::array<std::uint8_t, kFileHeaderSize> fileHeader{'B', 'M'};
  PutU32(&fileHeader[2], static_cast<std::uint32_t>(kFileHeaderSize + dib.size()));
  PutU32(&fileHeader[10], kPixelOffset);
  return platform::ReplaceFile(path, {fileHeader, dib});
}

}  // namespace pdf417
