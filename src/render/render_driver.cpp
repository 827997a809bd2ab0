// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "render/render_driver.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "render/drawing_pass.h"
#include "render/frame.h"

namespace pdf417 {
namespace {

// Turns physical sizes into pixels, then runs DrawSymbol twice over one shared RenderState. The
// first pass measures with zero margins, and the pen positions it leaves behind give the symbol's
// extent. RenderSymbol turns that into centring margins, and the second pass paints with them.
// ComputeModuleSize has to succeed first; when it or the measuring fails, painting is skipped but
// both brushes are still deleted.
constexpr double kInchesPerCentimetre = 0.39370078740157477;

// trunc toward zero into 32 bits; false for NaN and values out of range.
bool TruncateToInt32(double value, std::int32_t& out) {
  const double truncated = std::trunc(value);
  // Negated as a whole because comparisons with NaN are false, so NaN is refused here too, before
  // a cast that would be undefined.
  if (!(truncated >= std::numeric_limits<std::int32_t>::min() &&
        truncated <= std::numeric_limits<std::int32_t>::max())) {
    return false;
  }
  out = static_cast<std::int32_t>(truncated);
  return true;
}

}  // namespace

bool ComputeModuleSize(std::int32_t resolution, float xDimension, float rowHeightRatio,
                       RenderState& state) {
  const double r = resolution, x = xDimension, y = rowHeightRatio;
  std::int32_t moduleWidth = state.moduleWidth;  // X = 0 keeps the previous render's
  if (x != 0.0 && !TruncateToInt32(r * x * kInchesPerCentimetre, moduleWidth)) return false;
  std::int32_t rowHeight = 0;
  // At 96 dpi, 0.07 cm and ratio 3 the width is 2.65, cut to 2, and the height 7.94, cut to 7
  // rather than 3 * 2 = 6.
  if (!TruncateToInt32(r * y * x * kInchesPerCentimetre, rowHeight)) return false;
  state.moduleWidth = moduleWidth <= 0 ? 1 : moduleWidth;
  state.rowHeight = rowHeight;
  return true;
}

bool RenderSymbol(SymbolSettings& settings, SymbolCodewords& symbol, RenderState& state,
                  const Colors& colors) {
  Surface& target = *state.target;
  state.barBrush = target.CreateSolidBrush(colors.barColor);
  state.backgroundBrush = target.CreateSolidBrush(colors.backgroundColor);
  const bool rowsAlongX = settings.orientation % 2 == 0;
  const std::int32_t resolution = target.Resolution(rowsAlongX ? Axis::kX : Axis::kY);

  bool painted = ComputeModuleSize(resolution, settings.xDimension, settings.rowHeightRatio, state);
  if (painted) {
    state.topMargin = state.leftMargin = 0;
    state.measurePass = true;
    painted = DrawSymbol(settings, symbol, state);
  }
  if (painted) {
    state.stackExtent = state.penAcross;
    const std::int32_t rowLength = state.penAlong;
    const std::int32_t across = rowsAlongX ? settings.imageHeight : settings.imageWidth;
    const std::int32_t along = rowsAlongX ? settings.imageWidth : settings.imageHeight;
    // An image 500 along with a row 206 long gets a margin of 147; a symbol larger than the image
    // starts at its edge.
    const std::int32_t acrossMargin = std::max((across - state.stackExtent) / 2, 0);
    const std::int32_t alongMargin = std::max((along - rowLength) / 2, 0);
    state.topMargin = rowsAlongX ? acrossMargin : alongMargin;
    state.leftMargin = rowsAlongX ? alongMargin : acrossMargin;

    state.measurePass = false;
    DrawSymbol(settings, symbol, state);
    if (settings.frameStyle == 1 || settings.frameStyle == 2) {
      DrawFrame(settings, state, settings.frameStyle == 2);
    }
  }
  target.DeleteBrush(state.barBrush);
  target.DeleteBrush(state.backgroundBrush);
  return painted;
}

}  // namespace pdf417
