// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include <array>
#include <cstdint>
#include <limits>

#include "output/bitmap_format.h"
#include "output/output_records.h"
#include "output/symbol_layout.h"
#include "platform/platform.h"

namespace pdf417 {

bool SaveAsBmp(SymbolRecords& records, const Colors& colors, std::int32_t resolution,
               const char* path) {
  const SymbolSettings& settings = records.settings;
  const std::int64_t width = settings.imageWidth, height = settings.imageHeight;
  if (path == nullptr || width <= 0 || height <= 0) return false;
  const std::int64_t stride = (width + 31) / 32 * 4;
  const std::int64_t imageSize = stride * height;
  // The file's size field is 32 bits wide, and the whole file must fit it.
  if (imageSize > std::numeric_limits<std::uint32_t>::max() - kBmpPixelOffset) return false;

  auto target = platform::CreateBitmapTarget(settings.imageWidth, settings.imageHeight, resolution);
  if (!target) return false;
  SymbolLayout layout;
  if (!LayOutSymbol(records, target->Resolution(AlongRows(settings)), layout)) return false;

  // No physical resolution: the exports have always written 0.
  std::array<std::uint8_t, kBmpInfoHeaderSize> info;
  WriteBmpInfoHeader(info.data(), settings.imageWidth, settings.imageHeight, static_cast<std::uint32_t>(imageSize), 0);
  const platform::Bytes dib = target->Draw(layout.grid, layout.placement, colors, settings.frameStyle, info);
  if (dib.empty()) return false;

  std::array<std::uint8_t, kBmpFileHeaderSize> fileHeader;
  WriteBmpFileHeader(fileHeader.data(), static_cast<std::uint32_t>(kBmpFileHeaderSize + dib.size()));
  return platform::ReplaceFile(path, {fileHeader, dib});
}

}  // namespace pdf417
