// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/rect.h"
#include "base/symbol_settings.h"

namespace pdf417 {

// Names a brush a surface created; only that surface understands it.
using BrushId = std::uint32_t;

// What the rectangle path draws on: a metafile recorder, an SVG writer or a
// real device context. It sees only axis-aligned rectangles and lines; the
// placement has already applied the orientation.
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
  // A hint that about `count` fills follow, so that a recorder can make room
  // for them at once; it changes nothing that is drawn.
  virtual void ExpectFills(std::size_t count) { (void)count; }

  // Lines use the default pen: solid, black, one pixel wide. LineTo paints up
  // to, not including, its end point, which becomes the current position.
  virtual void MoveTo(std::int32_t x, std::int32_t y) = 0;
  virtual void LineTo(std::int32_t x, std::int32_t y) = 0;

  // Dots per inch along one axis.
  virtual std::int32_t Resolution(Axis axis) const = 0;
};

}  // namespace pdf417
