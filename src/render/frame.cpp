// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "render/frame.h"

#include <cstdint>

namespace pdf417 {
namespace {

void Line(Surface& target, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
  target.MoveTo(static_cast<std::int32_t>(x1), static_cast<std::int32_t>(y1));
  target.LineTo(static_cast<std::int32_t>(x2), static_cast<std::int32_t>(y2));
}

// Steps of 4 pixels over an edge whose last pixel is `last`, alternating dash
// and gap; `draw` carries over from the horizontal edges to the vertical ones.
// The last dash of an edge runs on to end just before its last pixel.
template <typename DrawDash>
void DashEdges(std::int64_t start, std::int64_t size, std::int64_t last, bool& draw, DrawDash dash) {
  for (std::int64_t i = 0; i < size / 4; ++i) {
    const std::int64_t from = start + 4 * i;
    std::int64_t to = from + 4;
    if (draw && from + 8 > last) to = last;
    if (to > last) to = last;
    if (draw) dash(from, to);
    draw = !draw;
  }
}

}  // namespace

void DrawFrame(const SymbolSettings& settings, RenderState& state, bool solid) {
  Surface& target = *state.target;
  // 64-bit so that the far edges of an image near the 32-bit limit stay exact.
  const std::int64_t ox = state.originX, oy = state.originY;
  const std::int64_t iw = settings.imageWidth, ih = settings.imageHeight;
  const std::int64_t right = ox + iw - 1, bottom = oy + ih - 1;

  if (solid) {
    Line(target, ox, oy, ox + iw, oy);
    Line(target, right, oy, right, oy + ih);
    Line(target, ox + iw, bottom, ox, bottom);
    Line(target, ox, oy + ih, ox, oy);
    return;
  }
  bool draw = true;
  DashEdges(ox, iw, right, draw, [&](std::int64_t from, std::int64_t to) {
    Line(target, from, oy, to, oy);
    Line(target, from, bottom, to, bottom);
  });
  DashEdges(oy, ih, bottom, draw, [&](std::int64_t from, std::int64_t to) {
    Line(target, ox, from, ox, to);
    Line(target, right, from, right, to);
  });
}

}  // namespace pdf417
