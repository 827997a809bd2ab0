// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "render/module_size.h"

#include <cmath>
#include <limits>

namespace pdf417 {
namespace {

constexpr double kInchesPerCentimetre = 0.39370078740157477;

// trunc toward zero into 32 bits; false for NaN and values out of range.
bool TruncateToInt32(double value, std::int32_t& out) {
  const double truncated = std::trunc(value);
  if (!(truncated >= std::numeric_limits<std::int32_t>::min() &&
        truncated <= std::numeric_limits<std::int32_t>::max())) {
    return false;
  }
  out = static_cast<std::int32_t>(truncated);
  return true;
}

}  // namespace

bool ComputeModuleSize(std::int32_t resolution, float xDimension, float rowHeightRatio,
                       std::int32_t& moduleWidth, std::int32_t& rowHeight) {
  const double r = resolution, x = xDimension, y = rowHeightRatio;
  std::int32_t width = moduleWidth;
  if (x != 0.0 && !TruncateToInt32(r * x * kInchesPerCentimetre, width)) return false;
  std::int32_t height = 0;
  if (!TruncateToInt32(r * y * x * kInchesPerCentimetre, height)) return false;
  moduleWidth = width <= 0 ? 1 : width;
  rowHeight = height;
  return true;
}

}  // namespace pdf417
