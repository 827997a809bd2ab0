// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "output/output_records.h"
#include "render/module_grid.h"
#include "render/placement.h"
#include "render/surface.h"

namespace pdf417 {

// The exports' picture: their grid and its placement, from the layout stage.
struct SymbolLayout {
  ModuleGrid grid;
  Placement placement;
};

// What every output call of the exports does between the message and its
// target: the module size at `resolution` along the rows (truncated, as the
// exports always have), the message encoded (writing the column count back
// into the settings), then the layout stage at the settings' image size,
// clipping a symbol larger than the image. False when the module size or the picture
// leaves the 32-bit range or the message does not fit.
bool LayOutSymbol(SymbolRecords& records, std::int32_t resolution, SymbolLayout& layout);

// LayOutSymbol at the surface's resolution along the rows, then the
// rectangle path on the surface: what the metafile and clipboard outputs
// share. False, with nothing drawn, when LayOutSymbol fails.
bool DrawSymbolOn(SymbolRecords& records, const Colors& colors, Surface& target);

// The axis along which the settings' rows run, whose resolution sets the
// module width.
inline Axis AlongRows(const SymbolSettings& settings) { return RowsRunAlongX(settings.orientation) ? Axis::kX : Axis::kY; }

}  // namespace pdf417
