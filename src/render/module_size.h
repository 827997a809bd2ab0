// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace pdf417 {

// Module width and row height in pixels from the X dimension (cm), the row
// height ratio and the resolution (dpi) along the rows. The row height comes
// from the physical size, not from the rounded module width; an X dimension
// of 0 keeps the module width given, and a width below 1 becomes 1. False,
// with both left as they were, when either leaves the 32-bit range.
bool ComputeModuleSize(std::int32_t resolution, float xDimension, float rowHeightRatio,
                       std::int32_t& moduleWidth, std::int32_t& rowHeight);

}  // namespace pdf417
