// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "base/symbol_settings.h"
#include "render/module_grid.h"
#include "render/placement.h"

namespace pdf417 {

// The layout stage: a symbol's module grid and a picture's geometry in, a
// picture out that every writer reads and none changes. Both ways in come
// through here; the exports give pixel sizes and an explicit image, the C
// API physical sizes and, by default, an image sized to the symbol.

// What a picture is drawn at. Nothing here changes the symbol.
struct PictureGeometry {
  double xDimension = 0.07;      // centimetres a module, when moduleWidth is 0
  std::int32_t dpi = 96;         // dots per inch
  bool dpiInBmp = false;         // pixels per metre in the BMP header (the exports write 0)
  std::int32_t moduleWidth = 0;  // pixels; 0 to derive it from the X dimension
  std::int32_t rowHeight = 0;    // pixels; 0 to derive it from the ratio
  double ratio = 3;              // row height in modules, when rowHeight is 0
  std::int32_t imageWidth = 0, imageHeight = 0;  // 0 by 0: the symbol and its quiet zone
  int quietZone = 2;                             // modules on every side of an automatic size
  int orientation = 0;                           // 0 upright, 1 90 ccw, 2 180, 3 90 cw
  int frameStyle = 0;                            // 0 none, 1 dashed, 2 solid
  Colors colors;
  bool transparentBackground = false;  // PNG and SVG; no other format can show it
  bool svgInMillimetres = false;       // the SVG's width and height at dpi; its drawing stays in pixels
  std::int64_t maxPixels = kDefaultMaxPixels;  // 0: no bound but the format's
  // The exports' way: the image size is the one given, a symbol larger than
  // it is cut at its edges instead of refused, and the module width and row
  // height are taken as they are (their truncated sizes, a row of 0 pixels
  // included), with no bound on pixels.
  bool clip = false;
};

// A module and a row in whole pixels, with the exact values they come from.
struct ModulePixels {
  std::int32_t moduleWidth = 0, rowHeight = 0;
  double exactModule = 0, exactRow = 0;
  std::int64_t wholeModule = 0, wholeRow = 0;  // before any bound: for messages
};

enum class LayoutStatus {
  kOk,
  kModuleTooSmall,  // a module or a row below one pixel
  kModuleTooLarge,  // a module or a row past kLargestImageSide
  kImageTooSmall,   // the symbol with its quiet zone past an explicit size
  kImageTooLarge,   // an automatic side past kLargestImageSide
  kTooManyPixels,   // more than maxPixels
  kOutOfRange,      // a coordinate past the 32-bit range
};

// The module size of `geometry`: whole pixels, rounded down, but not below a
// product meant to land on a whole number (0.0254 cm at 100 dpi is one pixel).
LayoutStatus ComputeModulePixels(const PictureGeometry& geometry, ModulePixels& pixels);

// A symbol laid out in one picture. `grid` is the symbol's and must outlive
// the picture; everything else is the picture's own.
struct LaidOutPicture {
  const ModuleGrid* grid = nullptr;
  Placement placement;
  ModulePixels module;
  int quietZone = 0;  // modules, for an automatic size; else 0
  int frameStyle = 0;
  Colors colors;
  bool transparentBackground = false;
  bool svgInMillimetres = false;
  std::int32_t resolution = 96;
  bool resolutionInBmp = false;
  // The symbol with its quiet zone, in pixels: what the image had to hold.
  std::int64_t neededWidth = 0, neededHeight = 0;

  std::int32_t Width() const { return placement.imageWidth; }
  std::int32_t Height() const { return placement.imageHeight; }
};

// Lays the grid out at `geometry`. On failure `picture` keeps what was worked
// out before the failure (the module size, the image size), for the message.
LayoutStatus LayOutPicture(const ModuleGrid& grid, const PictureGeometry& geometry, LaidOutPicture& picture);

}  // namespace pdf417
