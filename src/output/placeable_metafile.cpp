// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "output/placeable_metafile.h"

#include "base/little_endian.h"
#include "output/output_records.h"
#include "output/symbol_layout.h"
#include "platform/platform.h"

namespace pdf417 {

// Builds the header that precedes a Windows metafile and saves the two as one file. Fields not
// written stay 0, which puts the box's upper left corner at the origin. Sizes keep only their low
// 16 bits, so a width of 70000 is stored as 4464. The checksum covers the words at offsets 0 to 18
// and must therefore be computed after they are set.
std::array<std::uint8_t, kPlaceableHeaderSize> PlaceableHeader(std::int32_t imageWidth,
                                                               std::int32_t imageHeight,
                                                               std::int32_t unitsPerInch) {
  std::array<std::uint8_t, kPlaceableHeaderSize> h{};
  PutU32(&h[0], 0x9AC6CDD7);  // key
  PutU16(&h[10], static_cast<std::uint32_t>(imageWidth) & 0xFFFF);
  PutU16(&h[12], static_cast<std::uint32_t>(imageHeight) & 0xFFFF);
  PutU16(&h[14], static_cast<std::uint32_t>(unitsPerInch) & 0xFFFF);
  std::uint32_t checksum = 0;
  for (std::size_t at = 0; at < 20; at += 2) checksum ^= GetU16(&h[at]);
  PutU16(&h[20], checksum);
  return h;
}

// Header and target get the same size and resolution, so that they describe the same picture. The
// file is replaced only once the metafile is complete.
bool SaveAsWmf(SymbolRecords& records, const Colors& colors, std::int32_t resolution,
               const char* path) {
  const SymbolSettings& settings = records.settings;
  if (path == nullptr || settings.imageWidth <= 0 || settings.imageHeight <= 0) return false;
  const auto header = PlaceableHeader(settings.imageWidth, settings.imageHeight, resolution);
  auto target = platform::CreateMetafileTarget(settings.imageWidth, settings.imageHeight, resolution);
  if (!target) return false;
  if (!DrawSymbolOn(records, colors, target->surface())) return false;
  const platform::Bytes metafile = target->Finish();
  if (metafile.empty()) return false;
  return platform::ReplaceFile(path, {header, metafile});
}

}  // namespace pdf417
