// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>

#include "platform/win32/windows_api.h"
#include "render/surface.h"

namespace pdf417::win32 {

// The drawing surface on a real device context: a bitmap's memory DC, a
// metafile DC or an enhanced-metafile DC. GDI does the painting and, on the
// metafile DCs, the recording; this class only maps brush ids to handles.
class GdiSurface final : public Surface {
 public:
  // `resolution` > 0 is reported on both axes instead of the DC's own: a
  // Windows metafile DC reports 0 dpi, which would make every row 0 high.
  // A `recording` DC keeps exactly the calls the render makes, so a brush
  // still selected at its deletion is not swapped out first.
  GdiSurface(HDC dc, std::int32_t resolution, bool recording);

  BrushId CreateSolidBrush(ColorRef color) override;
  void SelectBrush(BrushId brush) override;
  void DeleteBrush(BrushId brush) override;
  void FillRect(const Rect& rect, BrushId brush) override;
  void MoveTo(std::int32_t x, std::int32_t y) override;
  void LineTo(std::int32_t x, std::int32_t y) override;
  std::int32_t Resolution(Axis axis) const override;

 private:
  HBRUSH Brush(BrushId brush) const { return brush < brushes_.size() ? brushes_[brush] : nullptr; }

  HDC dc_;
  std::int32_t resolution_;
  bool recording_;
  std::array<HBRUSH, 8> brushes_{};  // a render holds two brushes at a time
  HGDIOBJ selected_ = nullptr;
  HGDIOBJ original_ = nullptr;  // the DC's brush before our first selection
};

}  // namespace pdf417::win32
