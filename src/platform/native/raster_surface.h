// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/platform.h"
#include "render/surface.h"

namespace pdf417::native {

// A one-bit raster laid out as a DIB block: 40-byte info header, two-entry
// colour table (black, white), then the pixel rows bottom-up, `stride` bytes
// each, the leftmost pixel in the most significant bit. Every fill is reduced
// to one bit at once: a colour nearer white than black (R + G + B >= 383)
// sets its pixels to 1. The padding bits behind each row stay 0.
class RasterSurface final : public Surface {
 public:
  // Null when the block cannot be allocated.
  static std::unique_ptr<RasterSurface> Create(std::int32_t width, std::int32_t height,
                                               std::int32_t resolution);

  BrushId CreateSolidBrush(ColorRef color) override;
  void SelectBrush(BrushId) override {}
  void DeleteBrush(BrushId brush) override;
  void FillRect(const Rect& rect, BrushId brush) override;
  void FillRects(std::span<const Rect> rects, BrushId brush) override;
  void MoveTo(std::int32_t x, std::int32_t y) override;
  void LineTo(std::int32_t x, std::int32_t y) override;
  std::int32_t Resolution(Axis) const override { return resolution_; }

  std::uint8_t* block() { return block_.get(); }
  std::size_t blockSize() const { return blockSize_; }
  std::size_t stride() const { return stride_; }
  // Pixel (x, y), y counted from the top; for tests.
  bool Pixel(std::int32_t x, std::int32_t y) const;

 private:
  struct FreeDeleter {
    void operator()(std::uint8_t* p) const { std::free(p); }
  };
  RasterSurface(std::int32_t width, std::int32_t height, std::int32_t resolution,
                std::size_t stride, std::unique_ptr<std::uint8_t[], FreeDeleter> block,
                std::size_t blockSize);
  bool BrushBit(BrushId brush) const;
  // Clips to the image; false when nothing is left.
  bool Clip(const Rect& rect, Rect& clipped) const;
  void FillClipped(const Rect& rect, bool bit);
  // A row of bars sharing their top and bottom edges, already clipped.
  void FillBand(std::span<const Rect> bars, bool bit);
  std::uint8_t* Row(std::int32_t y) const;

  std::int32_t width_, height_, resolution_;
  std::size_t stride_;
  std::unique_ptr<std::uint8_t[], FreeDeleter> block_;  // the DIB block, then one scratch row
  std::size_t blockSize_;
  std::array<ColorRef, 8> brushes_{};  // a render holds two brushes at a time
  std::array<bool, 8> brushInUse_{};
  std::array<Rect, 160> clipped_{};    // a full row of 30 columns has 137 bars
  std::int32_t penX_ = 0, penY_ = 0;
};

}  // namespace pdf417::native
