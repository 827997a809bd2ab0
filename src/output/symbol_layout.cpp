// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "output/symbol_layout.h"

#include "encoder/encode_message.h"
#include "output/layout.h"
#include "render/module_size.h"
#include "render/rectangle_path.h"

namespace pdf417 {

bool LayOutSymbol(SymbolRecords& records, std::int32_t resolution, SymbolLayout& layout) {
  SymbolSettings& settings = records.settings;
  std::int32_t rowHeight = 0;
  // records.moduleWidth goes in as the last render's width and comes back as this one's. This runs
  // before the encoding, so a failure here leaves the codewords untouched.
  if (!ComputeModuleSize(resolution, settings.xDimension, settings.rowHeightRatio, records.moduleWidth,
                         rowHeight)) {
    return false;
  }
  if (!EncodeMessage(settings, records.codewords)) return false;
  // The grid is built from the codewords just encoded, so EncodeMessage must come first. The row
  // indicators carry the parameter plus one: an ecParameter of 4 is passed as 5.
  BuildModuleGrid(records.codewords, settings.ecParameter + 1, settings.compactForm != 0, layout.grid);
  PictureGeometry geometry;
  geometry.clip = true;
  geometry.imageWidth = settings.imageWidth;
  geometry.imageHeight = settings.imageHeight;
  geometry.moduleWidth = records.moduleWidth;
  geometry.rowHeight = rowHeight;
  geometry.orientation = settings.orientation;
  geometry.frameStyle = settings.frameStyle;
  geometry.dpi = resolution;
  LaidOutPicture picture;
  if (LayOutPicture(layout.grid, geometry, picture) != LayoutStatus::kOk) return false;
  // Only the placement is kept from the local picture; the grid is already in `layout`.
  layout.placement = picture.placement;
  return true;
}

bool DrawSymbolOn(SymbolRecords& records, const Colors& colors, Surface& target) {
  SymbolLayout layout;
  // The layout is complete before the first drawing call, so a failure leaves the surface without
  // a partial symbol.
  if (!LayOutSymbol(records, target.Resolution(AlongRows(records.settings)), layout)) return false;
  DrawSymbolRects(target, layout.grid, layout.placement, colors, records.settings.frameStyle);
  return true;
}

}  // namespace pdf417
