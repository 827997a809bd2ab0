// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "api/settings.h"
#include "render/patterns.h"
#include "render/render_state.h"

namespace pdf417 {

// Walks a colour string and a width string (see patterns.h) element by element;
// each element advances the pen, and in the draw pass each bar is filled.
// nearOffset and farOffset place the row within the row stack: i * h and
// -(r - i - 1) * h for row i of r rows of height h.
void PaintPattern(const SymbolSettings& settings, RenderState& state, const char* colors,
                  const char* widths, std::int32_t nearOffset, std::int32_t farOffset);

// Bars painted and not yet filled, in the order painted.
struct BarBatch {
  static constexpr std::size_t kCapacity = 160;  // a row of 30 columns has 137 bars
  std::array<Rect, kCapacity> rects;
  std::size_t count = 0;
};

// The same as PaintPattern(kCodewordColors, PatternToRunLengths(pattern), ...)
// for a codeword or the start pattern, laid out from its bars (patterns.h).
// The bars join `batch`, and FillBatch hands them to the surface in one call:
// the surface sees the same fills in the same order.
void PaintBars(const SymbolSettings& settings, RenderState& state, const PatternBars& bars,
               std::int32_t nearOffset, std::int32_t farOffset, BarBatch& batch);
void FillBatch(RenderState& state, BarBatch& batch);
// PaintPattern with the bars joining `batch`.
void PaintPattern(const SymbolSettings& settings, RenderState& state, const char* colors,
                  const char* widths, std::int32_t nearOffset, std::int32_t farOffset, BarBatch& batch);

// Advances the pen by `width` pixels; fills the bar's rectangle, turned to the
// orientation, when it is a bar and this is the draw pass.
void PaintElement(const SymbolSettings& settings, RenderState& state, std::int32_t width,
                  std::int32_t nearOffset, std::int32_t farOffset, bool isBar);

}  // namespace pdf417
