// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace pdf417 {

// A PNG of one bit a pixel: `height` rows of `rowBytes` bytes, top row first,
// the leftmost pixel in the most significant bit; a pixel of bit value v has
// the colour palette[v], 0x00BBGGRR as a ColorRef holds it. The PLTE holds the
// two colours and pHYs the resolution; tRNS makes palette[transparentEntry]
// transparent when it is 0 or 1. False (and `out` empty) when memory runs out.
bool EncodePng(std::int32_t width, std::int32_t height, std::span<const std::uint8_t> rows,
               std::size_t rowBytes, const std::array<std::uint32_t, 2>& palette, std::int32_t dpi,
               std::vector<std::uint8_t>& out, int transparentEntry = -1);

}  // namespace pdf417
