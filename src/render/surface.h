// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>

#include "api/settings.h"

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

// Names a brush a surface created; only that surface understands it.
using BrushId = std::uint32_t;

// What the renderer draws on: a one-bit raster, a metafile recorder or a real
// device context. It sees only axis-aligned rectangles and lines; the painter
// has already applied the orientation.
class Surface {
 public:
  virtual ~Surface() = default;

  virtual BrushId CreateSolidBrush(ColorRef color) = 0;
  virtual void SelectBrush(BrushId brush) = 0;
  virtual void DeleteBrush(BrushId brush) = 0;
  virtual void FillRect(const Rect& rect, BrushId brush) = 0;
  // The same as FillRect for each rectangle in order, which is what it does
  // unless a surface can do better with a row of bars at once.
  virtual void FillRects(std::span<const Rect> rects, BrushId brush) {
    for (const Rect& rect : rects) FillRect(rect, brush);
  }

  // Lines use the default pen: solid, black, one pixel wide. LineTo paints up
  // to, not including, its end point, which becomes the current position.
  virtual void MoveTo(std::int32_t x, std::int32_t y) = 0;
  virtual void LineTo(std::int32_t x, std::int32_t y) = 0;

  // Dots per inch along one axis.
  virtual std::int32_t Resolution(Axis axis) const = 0;
};

}  // namespace pdf417
