// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The off-screen bitmap: painted in the screen's colour format, reduced to one
// bit per pixel only by GDI's own conversion when it is captured.
#include <cstring>
#include <limits>
#include <memory>

#include "platform/platform.h"
#include "platform/win32/gdi_surface.h"
#include "render/rectangle_path.h"
#include "platform/win32/windows_api.h"

namespace pdf417::win32 {
namespace {

constexpr std::size_t kInfoHeaderSize = 40;  // BITMAPINFOHEADER
constexpr std::size_t kRowsOffset = kInfoHeaderSize + 2 * sizeof(RGBQUAD);

class GdiBitmapTarget final : public platform::BitmapTarget {
 public:
  GdiBitmapTarget(HDC screen, HDC memoryDc, HBITMAP bitmap, std::int32_t width, std::int32_t height,
                  std::int32_t resolution)
      : screen_(screen), memoryDc_(memoryDc), bitmap_(bitmap), width_(width), height_(height),
        surface_(memoryDc, resolution, false) {
    originalBitmap_ = SelectObject(memoryDc_, bitmap_);
    SetWindowExtEx(memoryDc_, width, height, nullptr);
    SetWindowOrgEx(memoryDc_, 0, 0, nullptr);
  }

  ~GdiBitmapTarget() override {
    // The DC gives the bitmap back before either goes, so both are really freed.
    if (originalBitmap_ != nullptr) SelectObject(memoryDc_, originalBitmap_);
    DeleteDC(memoryDc_);
    ReleaseDC(nullptr, screen_);
    DeleteObject(bitmap_);
    if (block_ != nullptr) GlobalFree(block_);
  }

  std::int32_t Resolution(Axis axis) const override { return surface_.Resolution(axis); }

  platform::Bytes Draw(const ModuleGrid& grid, const Placement& placement, const Colors& colors,
                       int frameStyle, std::span<const std::uint8_t, 40> infoHeader) override {
    DrawSymbolRects(surface_, grid, placement, colors, frameStyle);
    return CaptureDib(infoHeader);
  }

 private:
  platform::Bytes CaptureDib(std::span<const std::uint8_t, 40> infoHeader) {
    if (block_ != nullptr) return {static_cast<const std::uint8_t*>(block_), blockSize_};
    const std::uint64_t stride = (static_cast<std::uint64_t>(width_) + 31) / 32 * 4;
    const std::uint64_t size = kRowsOffset + stride * static_cast<std::uint64_t>(height_);
    if (size > std::numeric_limits<SIZE_T>::max()) return {};
    // GMEM_FIXED: a plain pointer, not cleared; the capture writes every byte we keep.
    block_ = GlobalAlloc(GMEM_FIXED, static_cast<SIZE_T>(size));
    if (block_ == nullptr) return {};
    auto* block = static_cast<std::uint8_t*>(block_);
    std::memcpy(block, infoHeader.data(), infoHeader.size());

    // GetDIBits wants the bitmap out of every DC while it reads it.
    SelectObject(memoryDc_, originalBitmap_);
    originalBitmap_ = nullptr;
    HDC screen = GetDC(nullptr);
    const int rows = screen == nullptr
                         ? 0
                         : GetDIBits(screen, bitmap_, 0, static_cast<UINT>(height_), block + kRowsOffset,
                                     reinterpret_cast<BITMAPINFO*>(block), DIB_RGB_COLORS);
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    // A short capture would leave uncleared bytes in the block: none of it is kept.
    if (rows != height_) {
      GlobalFree(block_);
      block_ = nullptr;
      return {};
    }
    blockSize_ = static_cast<std::size_t>(size);
    return {block, blockSize_};
  }

  HDC screen_;
  HDC memoryDc_;
  HBITMAP bitmap_;
  HGDIOBJ originalBitmap_ = nullptr;
  std::int32_t width_, height_;
  GdiSurface surface_;
  HGLOBAL block_ = nullptr;
  std::size_t blockSize_ = 0;
};

}  // namespace
}  // namespace pdf417::win32

namespace pdf417::platform {

std::unique_ptr<BitmapTarget> CreateBitmapTarget(std::int32_t width, std::int32_t height,
                                                 std::int32_t resolution) {
  if (width <= 0 || height <= 0) return nullptr;
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return nullptr;
  HDC memoryDc = CreateCompatibleDC(screen);
  // Screen-compatible, so the symbol is painted in its real colours.
  HBITMAP bitmap = memoryDc != nullptr ? CreateCompatibleBitmap(screen, width, height) : nullptr;
  if (bitmap == nullptr) {
    if (memoryDc != nullptr) DeleteDC(memoryDc);
    ReleaseDC(nullptr, screen);
    return nullptr;
  }
  return std::make_unique<win32::GdiBitmapTarget>(screen, memoryDc, bitmap, width, height, resolution);
}

}  // namespace pdf417::platform
