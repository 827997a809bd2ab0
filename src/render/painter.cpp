// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "render/painter.h"

#include <algorithm>
#include <bit>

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

void PaintPatternWord(const SymbolSettings& settings, RenderState& state, std::uint32_t pattern,
                      std::int32_t nearOffset, std::int32_t farOffset, BarBatch& batch) {
  if (batch.count + 4 > BarBatch::kCapacity) FillBatch(state, batch);  // four bars at most
  // Eight elements, the first a bar: bars are the runs of 1 and spaces the
  // runs of 0 between them, and the last space ends the 17 modules.
  // PaintElement's work is done here in line: a call per element costs more
  // than the element.
  const std::int32_t m = state.moduleWidth, start = state.penAlong;
  if (!state.measurePass) {
    const RowFrame frame(settings, state, nearOffset, farOffset);
    std::uint32_t modules = (pattern & 0x1FFFF) << 15;  // the leftmost module in the top bit
    std::int32_t pen = start;
    Rect* out = batch.rects.data() + batch.count;
    for (int bar = 0; bar < 4; ++bar) {
      const int bars = std::countl_one(modules);
      modules <<= bars;
      const int spaces = std::countl_zero(modules);  // 32 behind the last bar: not used
      modules <<= spaces & 31;
      out[bar] = frame.Bar(pen, bars * m);
      pen += (bars + spaces) * m;
    }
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
