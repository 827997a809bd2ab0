// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "render/drawing_pass.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "encoder/encode_message.h"
#include "render/painter.h"
#include "render/patterns.h"

namespace pdf417 {
namespace {

bool RowsAlongX(const SymbolSettings& settings) { return settings.orientation % 2 == 0; }

// A row's length in modules: start pattern, left row indicator, the data and
// either right row indicator and stop pattern (17 + 18) or the compact stop (2).
std::int64_t RowModules(const SymbolSettings& settings, const SymbolCodewords& symbol) {
  return 17 * std::int64_t{symbol.columnCount} + (settings.compactForm ? 36 : 69);
}

// Every coordinate the painter forms is a sum of the image size, a margin, a
// pen position within a row and an offset within the stack; all stay in range
// when their largest possible sum does.
bool GeometryFits(const SymbolSettings& settings, const SymbolCodewords& symbol,
                  const RenderState& state) {
  const std::int64_t rowLength = RowModules(settings, symbol) * state.moduleWidth;
  const std::int64_t stack = std::int64_t{symbol.rowCount} * state.rowHeight;
  const std::int64_t image = std::max(settings.imageWidth, settings.imageHeight);
  return image + 2 * (rowLength + stack) <= std::numeric_limits<std::int32_t>::max();
}

void PaintCodeword(const SymbolSettings& settings, RenderState& state, int row, int value,
                   std::int32_t nearOffset, std::int32_t farOffset, BarBatch& batch) {
  PaintBars(settings, state, CodewordBars(row, value), nearOffset, farOffset, batch);
}

}  // namespace

bool DrawSymbol(SymbolSettings& settings, SymbolCodewords& symbol, RenderState& state) {
  if (!state.measurePass) {
    const Rect image{state.originX, state.originY, state.originX + settings.imageWidth,
                     state.originY + settings.imageHeight};
    state.target->SelectBrush(state.backgroundBrush);
    state.target->FillRect(image, state.backgroundBrush);
  }
  const std::int32_t rowStart = RowsAlongX(settings) ? state.leftMargin : state.topMargin;
  state.penAlong = rowStart;
  state.penAcross = RowsAlongX(settings) ? state.topMargin : state.leftMargin;
  if (state.measurePass) {
    if (!EncodeMessage(settings, symbol) || !GeometryFits(settings, symbol, state)) return false;
    // This pass paints nothing, so walking the rows would only add up what is
    // known: every pattern's widths, 17 modules a codeword, the same each row.
    if (symbol.rowCount >= 1) {
      state.penAlong = rowStart + static_cast<std::int32_t>(RowModules(settings, symbol) * state.moduleWidth);
      state.penAcross += symbol.rowCount * state.rowHeight;
    }
    return true;
  }

  const int r = symbol.rowCount, c = symbol.columnCount;
  const std::uint16_t* next = symbol.codewords.data();
  BarBatch batch;  // a row's bars, handed over together
  for (int i = 0; i < r; ++i) {
    state.penAlong = rowStart;
    const std::int32_t nearOffset = i * state.rowHeight;
    const std::int32_t farOffset = -((r - 1 - i) * state.rowHeight);
    PaintBars(settings, state, kStartBars, nearOffset, farOffset, batch);
    PaintCodeword(settings, state, i, LeftRowIndicator(i, symbol, settings.ecParameter),
                  nearOffset, farOffset, batch);
    for (int column = 0; column < c; ++column) {
      PaintCodeword(settings, state, i, *next++, nearOffset, farOffset, batch);
    }
    if (settings.compactForm == 0) {
      PaintCodeword(settings, state, i, RightRowIndicator(i, symbol, settings.ecParameter),
                    nearOffset, farOffset, batch);
      PaintPattern(settings, state, kStopColors, kStopWidths, nearOffset, farOffset, batch);
    } else {
      PaintPattern(settings, state, kCompactStopColors, kCompactStopWidths, nearOffset, farOffset, batch);
    }
    FillBatch(state, batch);
    state.penAcross += state.rowHeight;
  }
  return true;
}

}  // namespace pdf417
