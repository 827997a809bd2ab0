// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "render/surface.h"

namespace pdf417::testing {

// Lists every call it receives, so the painter, the orientations and the frame
// can be checked without a file format.
class RecordingSurface final : public Surface {
 public:
  struct Call {
    enum Kind { kCreateBrush, kSelectBrush, kDeleteBrush, kFillRect, kMoveTo, kLineTo } kind;
    Rect rect{};        // FillRect; MoveTo/LineTo use left and top as x and y
    BrushId brush = 0;  // the brush used, created, selected or deleted
    ColorRef color = 0; // CreateBrush
  };

  explicit RecordingSurface(std::int32_t resolutionX = 96, std::int32_t resolutionY = 96)
      : resolutionX_(resolutionX), resolutionY_(resolutionY) {}

  BrushId CreateSolidBrush(ColorRef color) override;
  void SelectBrush(BrushId brush) override;
  void DeleteBrush(BrushId brush) override;
  void FillRect(const Rect& rect, BrushId brush) override;
  void MoveTo(std::int32_t x, std::int32_t y) override;
  void LineTo(std::int32_t x, std::int32_t y) override;
  std::int32_t Resolution(Axis axis) const override {
    return axis == Axis::kX ? resolutionX_ : resolutionY_;
  }

  const std::vector<Call>& calls() const { return calls_; }
  std::vector<Rect> Fills() const;
  // The lines as "x1,y1-x2,y2", in order.
  std::vector<std::string> Lines() const;

 private:
  std::int32_t resolutionX_, resolutionY_;
  BrushId nextBrush_ = 1;
  std::vector<Call> calls_;
};

}  // namespace pdf417::testing
