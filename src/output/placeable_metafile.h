// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>

namespace pdf417 {

constexpr std::size_t kPlaceableHeaderSize = 22;

// META_PLACEABLE: key, bounding box from the low 16 bits of the image size,
// logical units per inch, and the XOR checksum of the ten words before it.
std::array<std::uint8_t, kPlaceableHeaderSize> PlaceableHeader(std::int32_t imageWidth,
                                                               std::int32_t imageHeight,
                                                               std::int32_t unitsPerInch);

}  // namespace pdf417
