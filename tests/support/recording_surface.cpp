// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "support/recording_surface.h"

namespace pdf417::testing {

// Draws nothing, but appends an entry to one list for each drawing call, in the order received.
// Brush numbers count up from 1 and are not reused after a deletion, so an entry's number
// identifies one creation. Fills and Lines derive their results from that list without changing
// it.
BrushId RecordingSurface::CreateSolidBrush(ColorRef color) {
  calls_.push_back({Call::kCreateBrush, {}, nextBrush_, color});
  return nextBrush_++;
}
void RecordingSurface::SelectBrush(BrushId brush) { calls_.push_back({Call::kSelectBrush, {}, brush}); }
void RecordingSurface::DeleteBrush(BrushId brush) { calls_.push_back({Call::kDeleteBrush, {}, brush}); }
void RecordingSurface::FillRect(const Rect& rect, BrushId brush) {
  calls_.push_back({Call::kFillRect, rect, brush});
}
void RecordingSurface::MoveTo(std::int32_t x, std::int32_t y) {
  calls_.push_back({Call::kMoveTo, {x, y, 0, 0}});
}
void RecordingSurface::LineTo(std::int32_t x, std::int32_t y) {
  calls_.push_back({Call::kLineTo, {x, y, 0, 0}});
}

std::vector<Rect> RecordingSurface::Fills() const {
  std::vector<Rect> fills;
  for (const Call& call : calls_) {
    if (call.kind == Call::kFillRect) fills.push_back(call.rect);
  }
  return fills;
}

std::vector<std::string> RecordingSurface::Lines() const {
  std::vector<std::string> lines;
  std::string from;
  for (const Call& call : calls_) {
    // MoveTo(0,0), LineTo(5,0), LineTo(5,3) give "0,0-5,0" and "5,0-5,3", since each line's end
    // starts the next.
    const std::string point = std::to_string(call.rect.left) + "," + std::to_string(call.rect.top);
    if (call.kind == Call::kMoveTo) from = point;
    if (call.kind == Call::kLineTo) {
      lines.push_back(from + "-" + point);
      from = point;
    }
  }
  return lines;
}

}  // namespace pdf417::testing
