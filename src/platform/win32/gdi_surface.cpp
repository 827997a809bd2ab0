// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "platform/win32/gdi_surface.h"

#include "platform/platform.h"

namespace pdf417::win32 {

GdiSurface::GdiSurface(HDC dc, std::int32_t resolution, bool recording)
    : dc_(dc), resolution_(resolution), recording_(recording) {}

BrushId GdiSurface::CreateSolidBrush(ColorRef color) {
  for (BrushId id = 0; id < brushes_.size(); ++id) {
    if (brushes_[id] == nullptr) {
      brushes_[id] = ::CreateSolidBrush(color);
      return id;
    }
  }
  return static_cast<BrushId>(brushes_.size());  // no slot: FillRect then paints nothing
}

void GdiSurface::SelectBrush(BrushId brush) {
  HBRUSH handle = Brush(brush);
  if (handle == nullptr) return;
  HGDIOBJ previous = SelectObject(dc_, handle);
  if (original_ == nullptr) original_ = previous;
  selected_ = handle;
}

void GdiSurface::DeleteBrush(BrushId brush) {
  HBRUSH handle = Brush(brush);
  if (handle == nullptr) return;
  // GDI defers deleting a selected brush until it leaves the DC; on a DC that
  // is not a recording we put the original back, so the brush really goes now.
  if (handle == selected_ && !recording_ && original_ != nullptr) {
    SelectObject(dc_, original_);
    selected_ = nullptr;
  }
  DeleteObject(handle);
  brushes_[brush] = nullptr;
}

void GdiSurface::FillRect(const Rect& rect, BrushId brush) {
  const RECT r{rect.left, rect.top, rect.right, rect.bottom};
  HBRUSH handle = Brush(brush);
  if (handle != nullptr) ::FillRect(dc_, &r, handle);
}

void GdiSurface::MoveTo(std::int32_t x, std::int32_t y) { MoveToEx(dc_, x, y, nullptr); }

void GdiSurface::LineTo(std::int32_t x, std::int32_t y) { ::LineTo(dc_, x, y); }

std::int32_t GdiSurface::Resolution(Axis axis) const {
  if (resolution_ > 0) return resolution_;
  const int dpi = GetDeviceCaps(dc_, axis == Axis::kX ? LOGPIXELSX : LOGPIXELSY);
  return dpi > 0 ? dpi : platform::ScreenResolution();
}

}  // namespace pdf417::win32

namespace pdf417::platform {

std::int32_t ScreenResolution() {
  constexpr std::int32_t kUsualDpi = 96;  // what a screen without a DC would be taken for
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return kUsualDpi;
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kUsualDpi;
}

}  // namespace pdf417::platform
