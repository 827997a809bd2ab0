// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "render/surface.h"

namespace pdf417 {

enum FrameStyle { kNoFrame = 0, kDashedFrame = 1, kSolidFrame = 2 };

// Outlines a width x height image along its outermost pixels with the default
// pen: solid, or dashes of 4 pixels and gaps of 4 pixels. Calls
// line(x0, y0, x1, y1) for each line, in drawing order: a MoveTo(x0, y0) and
// a LineTo(x1, y1), which paints up to, not including, its end point. The
// far edges are worked out in 64 bits, so that they stay exact next to the
// 32-bit limit.
template <typename Line>
void ForEachFrameLine(std::int64_t width, std::int64_t height, int style, Line line) {
  const std::int64_t right = width - 1, bottom = height - 1;
  if (style == kSolidFrame) {
    line(0, 0, width, 0);
    line(right, 0, right, height);
    line(width, bottom, 0, bottom);
    line(0, height, 0, 0);
    return;
  }
  if (style != kDashedFrame) return;
  // Steps of 4 pixels over an edge whose last pixel is `last`, alternating
  // dash and gap; `draw` carries over from the horizontal edges to the
  // vertical ones. The last dash of an edge runs on to end just before its
  // last pixel.
  bool draw = true;
  auto dashes = [&draw](std::int64_t size, std::int64_t last, auto dash) {
    for (std::int64_t i = 0; i < size / 4; ++i) {
      const std::int64_t from = 4 * i;
      std::int64_t to = from + 4;
      if ((draw && from + 8 > last) || to > last) to = last;
      if (draw) dash(from, to);
      draw = !draw;
    }
  };
  dashes(width, right, [&](std::int64_t from, std::int64_t to) {
    line(from, 0, to, 0);
    line(from, bottom, to, bottom);
  });
  dashes(height, bottom, [&](std::int64_t from, std::int64_t to) {
    line(0, from, 0, to);
    line(right, from, right, to);
  });
}

// The frame on a surface, at its origin.
void DrawFrame(Surface& target, std::int32_t width, std::int32_t height, int style);

}  // namespace pdf417
