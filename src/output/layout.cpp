// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "output/layout.h"

#include <cmath>

namespace pdf417 {
namespace {

// The small nudge keeps a product that floating point leaves just under a whole number from losing
// a pixel: 2.9999999999 gives 3, while 2.99 still gives 2.
std::int64_t WholePixels(double exact) { return static_cast<std::int64_t>(std::floor(exact + 1e-9)); }

}  // namespace

LayoutStatus ComputeModulePixels(const PictureGeometry& g, ModulePixels& pixels) {
  ModulePixels p;
  p.exactModule = g.moduleWidth != 0 ? g.moduleWidth : g.dpi * g.xDimension / 2.54;
  if (g.rowHeight != 0) {
    p.exactRow = g.rowHeight;
  } else {
    // Derived from the exact X dimension, not from the rounded module: the defaults give 96 * 3 *
    // 0.07 / 2.54 = 7.94, so 7 pixels, where three 2-pixel modules would give 6.
    p.exactRow = g.moduleWidth != 0 ? g.ratio * g.moduleWidth : g.dpi * g.ratio * g.xDimension / 2.54;
  }
  p.wholeModule = WholePixels(p.exactModule);
  p.wholeRow = WholePixels(p.exactRow);
  // Handed over before the bounds are checked, so a failing caller still has the exact and whole
  // values; the 32-bit sizes stay 0 until both checks have passed.
  pixels = p;
  if (p.wholeModule < 1 || p.wholeRow < 1) return LayoutStatus::kModuleTooSmall;
  if (p.wholeModule > kLargestImageSide || p.wholeRow > kLargestImageSide) return LayoutStatus::kModuleTooLarge;
  pixels.moduleWidth = static_cast<std::int32_t>(p.wholeModule);
  pixels.rowHeight = static_cast<std::int32_t>(p.wholeRow);
  return LayoutStatus::kOk;
}

LayoutStatus LayOutPicture(const ModuleGrid& grid, const PictureGeometry& g, LaidOutPicture& picture) {
  LaidOutPicture laid;
  laid.grid = &grid;
  laid.frameStyle = g.frameStyle;
  laid.colors = g.colors;
  laid.transparentBackground = g.transparentBackground;
  laid.svgInMillimetres = g.svgInMillimetres;
  laid.resolution = g.dpi;
  laid.resolutionInBmp = g.dpiInBmp;
  std::int64_t width = g.imageWidth, height = g.imageHeight;
  LayoutStatus status = LayoutStatus::kOk;
  // Clipping skips every size check, and the needed size and quiet zone stay 0.
  if (g.clip) {
    laid.module.moduleWidth = g.moduleWidth;
    laid.module.rowHeight = g.rowHeight;
  } else {
    status = ComputeModulePixels(g, laid.module);
    if (status == LayoutStatus::kOk) {
      const std::int64_t quiet = std::int64_t{g.quietZone} * laid.module.moduleWidth;
      const DeviceSize symbol = TurnedSize(g.orientation, std::int64_t{grid.rowModules} * laid.module.moduleWidth,
                                           std::int64_t{grid.rows} * laid.module.rowHeight);
      laid.neededWidth = symbol.width + 2 * quiet;
      laid.neededHeight = symbol.height + 2 * quiet;
      // Width alone selects the automatic size, and any height given with it is replaced.
      if (width == 0) {
        width = laid.neededWidth;
        height = laid.neededHeight;
        laid.quietZone = g.quietZone;
        if (width > kLargestImageSide || height > kLargestImageSide) status = LayoutStatus::kImageTooLarge;
      } else if (laid.neededWidth > width || laid.neededHeight > height) {
        status = LayoutStatus::kImageTooSmall;
      }
    }
    // An image of exactly maxPixels passes.
    if (status == LayoutStatus::kOk && g.maxPixels > 0 && width * height > g.maxPixels) {
      status = LayoutStatus::kTooManyPixels;
    }
  }
  laid.placement.imageWidth = static_cast<std::int32_t>(width);
  laid.placement.imageHeight = static_cast<std::int32_t>(height);
  // Clipped pictures are placed here too, so kOutOfRange is the one failure they can meet.
  if (status == LayoutStatus::kOk &&
      !PlaceSymbol(grid, laid.placement.imageWidth, laid.placement.imageHeight, g.orientation,
                   laid.module.moduleWidth, laid.module.rowHeight, laid.placement)) {
    status = LayoutStatus::kOutOfRange;
  }
  // Assigned whole on success and failure alike, so nothing from an earlier layout survives in it.
  picture = laid;
  return status;
}

}  // namespace pdf417
