// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include "render/module_grid.h"
#include "render/placement.h"
#include "render/surface.h"

namespace pdf417 {

// Draws the placed symbol on a surface: the background over the whole image,
// then each row's bars (its runs of bar modules) in one FillRects call, then
// the frame, with two brushes made for the purpose and deleted at the end.
// Without `paintBackground` the image is left as it is under the bars: a
// transparent background.
void DrawSymbolRects(Surface& target, const ModuleGrid& grid, const Placement& placement,
                     const Colors& colors, int frameStyle, bool paintBackground = true);

}  // namespace pdf417
