// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "render/surface.h"

namespace pdf417 {

// The render-time geometry and handles, in device units of the target. The
// output call sets the target and the origin; RenderSymbol sets the rest.
// "Along" is the direction in which rows run, "across" the one in which they stack.
struct RenderState {
  Surface* target = nullptr;
  std::int32_t originX = 0;
  std::int32_t originY = 0;
  BrushId barBrush = 0;
  BrushId backgroundBrush = 0;
  std::int32_t moduleWidth = 0;  // at least 1 after every render
  std::int32_t rowHeight = 0;    // 0 or more
  std::int32_t leftMargin = 0;
  std::int32_t topMargin = 0;
  std::int32_t stackExtent = 0;  // rows * rowHeight, from the measure pass
  std::int32_t penAlong = 0;
  std::int32_t penAcross = 0;
  bool measurePass = false;
};

}  // namespace pdf417
