// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "render/painter.h"

#include <algorithm>

namespace pdf417 {
namespace {

// Where the bars of one row go in device coordinates. All four orientations
// are rotations; the row stack always spans the margin across. Across the row
// a bar's edges are fixed; along it a bar at pen position p, w long, runs from
// base + p (orientations 0 and 3) or back from the far image edge, from
// base - p - w (1 and 2). Worked out once a pattern, not once a bar.
struct RowFrame {
  bool alongX = true;
  bool reversed = false;
  std::int32_t base = 0, across0 = 0, across1 = 0;

  RowFrame(const SymbolSettings& settings, const RenderState& state, std::int32_t a, std::int32_t b) {
    const std::int32_t ox = state.originX, oy = state.originY;
    const std::int32_t lm = state.leftMargin, tm = state.topMargin, e = state.stackExtent;
    switch (settings.orientation) {
      case 1:
        alongX = false, reversed = true, base = oy + settings.imageHeight;
        across0 = ox + lm + a, across1 = ox + lm + e + b;
        break;
      case 2:
        reversed = true, base = ox + settings.imageWidth;
        across0 = oy + tm - b, across1 = oy + tm + e - a;
        break;
      case 3:
        alongX = false, base = oy;
        across0 = ox + lm - b, across1 = ox + lm + e - a;
        break;
      default:
        base = ox;
        across0 = oy + tm + a, across1 = oy + tm + e + b;
        break;
    }
  }

  Rect Bar(std::int32_t p, std::int32_t w) const {
    const std::int32_t from = reversed ? base - p - w : base + p;
    return alongX ? Rect{from, across0, from + w, across1} : Rect{across0, from, across1, from + w};
  }
};

}  // namespace

void PaintElement(const SymbolSettings& settings, RenderState& state, std::int32_t width,
                  std::int32_t nearOffset, std::int32_t farOffset, bool isBar) {
  if (isBar && !state.measurePass) {
    state.target->FillRect(RowFrame(settings, state, nearOffset, farOffset).Bar(state.penAlong, width),
                           state.barBrush);
  }
  state.penAlong += width;
}

void PaintPattern(const SymbolSettings& settings, RenderState& state, const char* colors,
                  const char* widths, std::int32_t nearOffset, std::int32_t farOffset) {
  BarBatch batch;
  PaintPattern(settings, state, colors, widths, nearOffset, farOffset, batch);
  FillBatch(state, batch);
}

void FillBatch(RenderState& state, BarBatch& batch) {
  if (batch.count == 0) return;
  state.target->FillRects(std::span<const Rect>(batch.rects.data(), batch.count), state.barBrush);
  batch.count = 0;
}

void PaintBars(const SymbolSettings& settings, RenderState& state, const PatternBars& bars,
               std::int32_t nearOffset, std::int32_t farOffset, BarBatch& batch) {
  const std::int32_t m = state.moduleWidth, start = state.penAlong;
  if (!state.measurePass) {
    if (batch.count + 4 > BarBatch::kCapacity) FillBatch(state, batch);
    const RowFrame frame(settings, state, nearOffset, farOffset);
    Rect* out = batch.rects.data() + batch.count;
    for (std::size_t bar = 0; bar < 4; ++bar) out[bar] = frame.Bar(start + bars.offset[bar] * m, bars.width[bar] * m);
    batch.count += 4;
  }
  state.penAlong = start + 17 * m;
}

void PaintPattern(const SymbolSettings& settings, RenderState& state, const char* colors,
                  const char* widths, std::int32_t nearOffset, std::int32_t farOffset, BarBatch& batch) {
  const RowFrame frame(settings, state, nearOffset, farOffset);
  for (int j = 0; colors[j] != '\0'; ++j) {
    const std::int32_t width = (widths[j] - '0') * state.moduleWidth;
    if (colors[j] == 'b' && !state.measurePass) {
      if (batch.count == BarBatch::kCapacity) FillBatch(state, batch);
      batch.rects[batch.count++] = frame.Bar(state.penAlong, width);
    }
    state.penAlong += width;
  }
}

}  // namespace pdf417
