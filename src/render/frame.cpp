// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "render/frame.h"

namespace pdf417 {

void DrawFrame(Surface& target, std::int32_t width, std::int32_t height, int style) {
  ForEachFrameLine(width, height, style, [&](std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
    // A line may end one pixel past the 32-bit range; GDI keeps the low 32 bits.
    target.MoveTo(static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0));
    target.LineTo(static_cast<std::int32_t>(x1), static_cast<std::int32_t>(y1));
  });
}

}  // namespace pdf417
