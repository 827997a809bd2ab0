// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "render/painter.h"

namespace pdf417 {
namespace {

// The bar from pen position p, w long, in device coordinates. All four
// orientations are rotations; the row stack always spans the margin across.
Rect BarRectangle(const SymbolSettings& settings, const RenderState& state, std::int32_t p,
                  std::int32_t w, std::int32_t a, std::int32_t b) {
  const std::int32_t ox = state.originX, oy = state.originY;
  const std::int32_t lm = state.leftMargin, tm = state.topMargin, e = state.stackExtent;
  const std::int32_t iw = settings.imageWidth, ih = settings.imageHeight;
  switch (settings.orientation) {
    case 1: return {ox + lm + a, oy + ih - p - w, ox + lm + e + b, oy + ih - p};
    case 2: return {ox + iw - p - w, oy + tm - b, ox + iw - p, oy + tm + e - a};
    case 3: return {ox + lm - b, oy + p, ox + lm + e - a, oy + p + w};
    default: return {ox + p, oy + tm + a, ox + p + w, oy + tm + e + b};
  }
}

}  // namespace

void PaintElement(const SymbolSettings& settings, RenderState& state, std::int32_t width,
                  std::int32_t nearOffset, std::int32_t farOffset, bool isBar) {
  if (isBar && !state.measurePass) {
    state.target->FillRect(BarRectangle(settings, state, state.penAlong, width, nearOffset, farOffset),
                           state.barBrush);
  }
  state.penAlong += width;
}

void PaintPattern(const SymbolSettings& settings, RenderState& state, const char* colors,
                  const char* widths, std::int32_t nearOffset, std::int32_t farOffset) {
  for (int j = 0; colors[j] != '\0'; ++j) {
    const std::int32_t width = (widths[j] - '0') * state.moduleWidth;
    PaintElement(settings, state, width, nearOffset, farOffset, colors[j] == 'b');
  }
}

}  // namespace pdf417
