// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "render/rectangle_path.h"

#include <array>

#include "render/frame.h"

namespace pdf417 {

void DrawSymbolRects(Surface& target, const ModuleGrid& grid, const Placement& placement,
                     const Colors& colors, int frameStyle, bool paintBackground) {
  const BrushId bar = target.CreateSolidBrush(colors.barColor);
  const BrushId background = target.CreateSolidBrush(colors.backgroundColor);
  target.SelectBrush(background);
  if (paintBackground) target.FillRect({0, 0, placement.imageWidth, placement.imageHeight}, background);

  // A row has at most 137 bars: four a codeword, five in the stop pattern.
  std::array<Rect, 4 * (kMaxColumns + 3) + 5> bars;
  std::size_t barsPerRow = 0;  // the same in every row: four a pattern, and the stop pattern's
  if (grid.rows > 0) ForEachBarRun(grid, 0, [&](int, int) { ++barsPerRow; });
  target.ExpectFills(barsPerRow * static_cast<std::size_t>(grid.rows));
  for (int row = 0; row < grid.rows; ++row) {
    std::size_t count = 0;
    const Placement::RowFrame frame = placement.Row(row);
    ForEachBarRun(grid, row, [&](int from, int to) { bars[count++] = frame.Run(from, to); });
    target.FillRects({bars.data(), count}, bar);
  }
  DrawFrame(target, placement.imageWidth, placement.imageHeight, frameStyle);
  target.DeleteBrush(bar);
  target.DeleteBrush(background);
}

}  // namespace pdf417
