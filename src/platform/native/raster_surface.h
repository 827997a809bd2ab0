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

  std::uint8_t* block() {
    FlushBand();
    return block_.get();
  }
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
  void FillBits(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom, bool bit);
  void FillRows(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, bool bit) const;
  void FillWholeRows(std::int32_t top, std::int32_t bottom, bool bit) const;
  void FlushBand() const;
  std::uint8_t* Row(std::int32_t y) const;

  std::int32_t width_, height_, resolution_;
  std::size_t stride_;
  std::unique_ptr<std::uint8_t[], FreeDeleter> block_;  // the DIB block, then one scratch row
  std::size_t blockSize_;
  std::array<ColorRef, 8> brushes_{};  // a render holds two brushes at a time
  std::array<bool, 8> brushInUse_{};
  std::int32_t penX_ = 0, penY_ = 0;

  // The bars of one symbol row share their top and bottom edges. Fills of the
  // same rows and bit wait here and are painted together: into the band's
  // first row, then copied to each of its rows that matched that row before.
  // Reading the pixels paints what waits, hence mutable.
  struct Span {
    std::int32_t left, right;
  };
  static constexpr std::size_t kBandSpans = 160;  // a full row of 30 columns has 137 bars
  mutable std::array<Span, kBandSpans> bandSpans_{};
  mutable std::size_t bandCount_ = 0;
  mutable std::int32_t bandTop_ = 0, bandBottom_ = 0;
  mutable std::int32_t bandLow_ = 0, bandHigh_ = 0;  // the pixels the spans cover, together
  mutable bool bandBit_ = false;

  // The next bar of the waiting band, inside the image: what FillBits would
  // do with it, without its clipping.
  bool JoinsBand(const Rect& rect, bool bit) const {
    // 0 <= left < right <= width, compared unsigned; a whole row is not a bar.
    const auto left = static_cast<std::uint32_t>(rect.left), right = static_cast<std::uint32_t>(rect.right);
    return bandCount_ != 0 && rect.top == bandTop_ && rect.bottom == bandBottom_ && bit == bandBit_ &&
           bandCount_ < kBandSpans && left < right && right <= static_cast<std::uint32_t>(width_) &&
           right - left < static_cast<std::uint32_t>(width_);
  }
  void AppendToBand(std::int32_t left, std::int32_t right) {
    bandSpans_[bandCount_++] = {left, right};
    bandLow_ = left < bandLow_ ? left : bandLow_;
    bandHigh_ = right > bandHigh_ ? right : bandHigh_;
  }
};

}  // namespace pdf417::native
