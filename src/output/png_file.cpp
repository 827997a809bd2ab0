// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The PNG's chunks written here, over the deflate seam: IHDR, PLTE, pHYs, one
// IDAT and IEND. Every row is filtered "None", which for bars of one bit a
// pixel compresses as well as any filter does.
#include "output/png_file.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "output/deflate.h"

namespace pdf417 {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void PutBigU32(std::uint8_t* at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value >> 24);
  at[1] = static_cast<std::uint8_t>(value >> 16);
  at[2] = static_cast<std::uint8_t>(value >> 8);
  at[3] = static_cast<std::uint8_t>(value);
}

// Appends the chunk's length, type, data and CRC; `data` may lie in `out`
// already, right after room left for the length and type.
void CloseChunk(std::vector<std::uint8_t>& out, std::size_t start, const char (&type)[5]) {
  const std::size_t length = out.size() - start - 8;
  PutBigU32(out.data() + start, static_cast<std::uint32_t>(length));
  std::memcpy(out.data() + start + 4, type, 4);
  const std::uint32_t crc = Crc32(0, {out.data() + start + 4, length + 4});
  std::uint8_t tail[4];
  PutBigU32(tail, crc);
  out.insert(out.end(), tail, tail + 4);
}

std::size_t OpenChunk(std::vector<std::uint8_t>& out) {
  const std::size_t start = out.size();
  out.resize(start + 8);
  return start;
}

}  // namespace

bool EncodePng(std::int32_t width, std::int32_t height, std::span<const std::uint8_t> rows,
               std::size_t rowBytes, const std::array<std::uint32_t, 2>& palette, std::int32_t dpi,
               std::vector<std::uint8_t>& out) {
  out.clear();
  const std::size_t packed = width > 0 ? (static_cast<std::size_t>(width) + 7) / 8 : 0;
  if (width <= 0 || height <= 0 || rowBytes < packed ||
      rows.size() / rowBytes < static_cast<std::size_t>(height) ||
      static_cast<std::uint64_t>(packed + 1) * static_cast<std::uint64_t>(height) >
          std::numeric_limits<std::uint32_t>::max()) {
    return false;
  }
  try {
    // The filter byte (0, None) before each row.
    std::vector<std::uint8_t> filtered((packed + 1) * static_cast<std::size_t>(height));
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
      std::memcpy(&filtered[y * (packed + 1) + 1], rows.data() + y * rowBytes, packed);
    }
    out.assign(std::begin(kSignature), std::end(kSignature));

    std::size_t chunk = OpenChunk(out);
    std::uint8_t header[13] = {};
    PutBigU32(header, static_cast<std::uint32_t>(width));
    PutBigU32(header + 4, static_cast<std::uint32_t>(height));
    header[8] = 1;  // bit depth
    header[9] = 3;  // colour type: palette
    out.insert(out.end(), header, header + sizeof header);
    CloseChunk(out, chunk, "IHDR");

    chunk = OpenChunk(out);
    for (std::uint32_t color : palette) {  // 0x00BBGGRR to red, green, blue
      const std::uint8_t rgb[3] = {static_cast<std::uint8_t>(color), static_cast<std::uint8_t>(color >> 8),
                                   static_cast<std::uint8_t>(color >> 16)};
      out.insert(out.end(), rgb, rgb + 3);
    }
    CloseChunk(out, chunk, "PLTE");

    chunk = OpenChunk(out);
    std::uint8_t physical[9] = {};
    const auto perMetre = static_cast<std::uint32_t>(std::lround(dpi / 0.0254));
    PutBigU32(physical, perMetre);
    PutBigU32(physical + 4, perMetre);
    physical[8] = 1;  // the unit is the metre
    out.insert(out.end(), physical, physical + sizeof physical);
    CloseChunk(out, chunk, "pHYs");

    chunk = OpenChunk(out);
    if (!ZlibCompress(filtered, out) || out.size() - chunk - 8 > 0x7FFFFFFFu) {
      out.clear();
      return false;
    }
    CloseChunk(out, chunk, "IDAT");

    chunk = OpenChunk(out);
    CloseChunk(out, chunk, "IEND");
  } catch (const std::bad_alloc&) {
    out.clear();
    return false;
  }
  return true;
}

}  // namespace pdf417
