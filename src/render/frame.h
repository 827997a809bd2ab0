// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include "api/settings.h"
#include "render/render_state.h"

namespace pdf417 {

// Outlines the image along its outermost pixels with the default pen: solid,
// or dashes of 4 pixels and gaps of 4 pixels.
void DrawFrame(const SymbolSettings& settings, RenderState& state, bool solid);

}  // namespace pdf417
