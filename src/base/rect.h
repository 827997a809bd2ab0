// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace pdf417 {

// A rectangle in device units (pixels), x to the right, y downwards. The edges
// are half-open: a fill covers left <= x < right and top <= y < bottom, so a bar
// of width w at pen position p ends where the next element begins, at p + w.
struct Rect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;

  friend bool operator==(const Rect&, const Rect&) = default;
};

enum class Axis { kX, kY };

}  // namespace pdf417
