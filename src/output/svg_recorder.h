// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/surface.h"

namespace pdf417 {

// Records the drawing calls as an SVG picture of width x height pixels, one
// user unit a pixel (width, height and viewBox agree) and crisp edges, so that
// a rasteriser at that scale paints exactly the pixels the raster would. Each
// run of fills in one brush becomes one path of closed rectangles: the
// background, then all bars. Lines are the default pen's, black and one
// pixel wide, painted as the raster paints them (up to, not including, the
// end point) and kept as one more path. In millimetres, width and height are
// the picture's size at its resolution and the viewBox stays in pixels, so
// the drawing is the same at any scale.
class SvgRecorder final : public Surface {
 public:
  SvgRecorder(std::int32_t width, std::int32_t height, std::int32_t resolution, bool millimetres = false);

  BrushId CreateSolidBrush(ColorRef color) override;
  void SelectBrush(BrushId) override {}
  void DeleteBrush(BrushId) override {}
  void FillRect(const Rect& rect, BrushId brush) override;
  void MoveTo(std::int32_t x, std::int32_t y) override;
  void LineTo(std::int32_t x, std::int32_t y) override;
  std::int32_t Resolution(Axis) const override { return resolution_; }

  // The whole document.
  std::string Finish() const;

 private:
  void Add(const Rect& rect, ColorRef color);

  struct Path {
    ColorRef color;
    std::string d;
  };
  std::int32_t width_, height_, resolution_;
  bool millimetres_;
  std::vector<ColorRef> brushes_;
  std::vector<Path> paths_;
  std::int32_t penX_ = 0, penY_ = 0;
};

}  // namespace pdf417
