// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "platform/native/raster_surface.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace pdf417::native {
namespace {

constexpr std::size_t kRowsOffset = 48;  // info header and colour table

bool NearerWhite(ColorRef color) {
  return (color & 0xFF) + (color >> 8 & 0xFF) + (color >> 16 & 0xFF) >= 383;
}

// Fills bits [from, to) of one row with `bit`, whole bytes at a time in the middle.
void FillRowSpan(std::uint8_t* row, std::int64_t from, std::int64_t to, bool bit) {
  const std::int64_t firstByte = from / 8, lastByte = (to - 1) / 8;
  const std::uint8_t headMask = static_cast<std::uint8_t>(0xFF >> (from % 8));
  const std::uint8_t tailMask = static_cast<std::uint8_t>(0xFF << (7 - (to - 1) % 8));
  auto apply = [bit](std::uint8_t& byte, std::uint8_t mask) {
    byte = bit ? static_cast<std::uint8_t>(byte | mask) : static_cast<std::uint8_t>(byte & ~mask);
  };
  if (firstByte == lastByte) {
    apply(row[firstByte], headMask & tailMask);
    return;
  }
  apply(row[firstByte], headMask);
  std::memset(row + firstByte + 1, bit ? 0xFF : 0x00, static_cast<std::size_t>(lastByte - firstByte - 1));
  apply(row[lastByte], tailMask);
}

}  // namespace

std::unique_ptr<RasterSurface> RasterSurface::Create(std::int32_t width, std::int32_t height,
                                                     std::int32_t resolution) {
  if (width <= 0 || height <= 0) return nullptr;
  const std::uint64_t stride = (static_cast<std::uint64_t>(width) + 31) / 32 * 4;
  const std::uint64_t size = kRowsOffset + stride * static_cast<std::uint64_t>(height);
  if (size > std::numeric_limits<std::size_t>::max()) return nullptr;
  // calloc: the pages come zeroed from the system, so the padding bits cost nothing.
  std::unique_ptr<std::uint8_t[], FreeDeleter> block(
      static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(size), 1)));
  if (!block) return nullptr;
  return std::unique_ptr<RasterSurface>(new RasterSurface(
      width, height, resolution, static_cast<std::size_t>(stride), std::move(block),
      static_cast<std::size_t>(size)));
}

RasterSurface::RasterSurface(std::int32_t width, std::int32_t height, std::int32_t resolution,
                             std::size_t stride, std::unique_ptr<std::uint8_t[], FreeDeleter> block,
                             std::size_t blockSize)
    : width_(width), height_(height), resolution_(resolution), stride_(stride),
      block_(std::move(block)), blockSize_(blockSize) {}

BrushId RasterSurface::CreateSolidBrush(ColorRef color) {
  for (BrushId id = 0; id < brushes_.size(); ++id) {
    if (!brushInUse_[id]) {
      brushInUse_[id] = true;
      brushes_[id] = color;
      return id;
    }
  }
  return 0;  // never reached: a render holds two brushes
}

void RasterSurface::DeleteBrush(BrushId brush) {
  if (brush < brushInUse_.size()) brushInUse_[brush] = false;
}

void RasterSurface::FillBits(std::int64_t left, std::int64_t top, std::int64_t right,
                             std::int64_t bottom, bool bit) {
  left = std::max<std::int64_t>(left, 0);
  top = std::max<std::int64_t>(top, 0);
  right = std::min<std::int64_t>(right, width_);
  bottom = std::min<std::int64_t>(bottom, height_);
  if (left >= right || top >= bottom) return;
  std::uint8_t* rows = block_.get() + kRowsOffset;
  for (std::int64_t y = top; y < bottom; ++y) {
    FillRowSpan(rows + static_cast<std::size_t>(height_ - 1 - y) * stride_, left, right, bit);
  }
}

void RasterSurface::FillRect(const Rect& rect, BrushId brush) {
  const ColorRef color = brush < brushes_.size() ? brushes_[brush] : kBlack;
  FillBits(rect.left, rect.top, rect.right, rect.bottom, NearerWhite(color));
}

void RasterSurface::MoveTo(std::int32_t x, std::int32_t y) {
  penX_ = x;
  penY_ = y;
}

// The default pen is black, so a line clears its pixels. Lines are horizontal or
// vertical; the end point is not painted, so a line towards smaller
// coordinates covers (end, start].
void RasterSurface::LineTo(std::int32_t x, std::int32_t y) {
  const std::int64_t x0 = penX_, y0 = penY_;
  if (y == y0) {
    if (x > x0) FillBits(x0, y0, x, y0 + 1, false);
    if (x < x0) FillBits(std::int64_t{x} + 1, y0, x0 + 1, y0 + 1, false);
  } else if (x == x0) {
    if (y > y0) FillBits(x0, y0, x0 + 1, y, false);
    if (y < y0) FillBits(x0, std::int64_t{y} + 1, x0 + 1, y0 + 1, false);
  }
  penX_ = x;
  penY_ = y;
}

bool RasterSurface::Pixel(std::int32_t x, std::int32_t y) const {
  const std::uint8_t* row = block_.get() + kRowsOffset + static_cast<std::size_t>(height_ - 1 - y) * stride_;
  return row[x / 8] >> (7 - x % 8) & 1;
}

namespace {

class NativeBitmapTarget final : public platform::BitmapTarget {
 public:
  explicit NativeBitmapTarget(std::unique_ptr<RasterSurface> raster) : raster_(std::move(raster)) {}
  Surface& surface() override { return *raster_; }
  platform::Bytes CaptureDib(std::span<const std::uint8_t, 40> infoHeader) override {
    std::uint8_t* block = raster_->block();
    std::memcpy(block, infoHeader.data(), infoHeader.size());
    static constexpr std::uint8_t kColorTable[8] = {0, 0, 0, 0, 255, 255, 255, 0};
    std::memcpy(block + 40, kColorTable, sizeof kColorTable);
    return {block, raster_->blockSize()};
  }

 private:
  std::unique_ptr<RasterSurface> raster_;
};

}  // namespace
}  // namespace pdf417::native

namespace pdf417::platform {

std::unique_ptr<BitmapTarget> CreateBitmapTarget(std::int32_t width, std::int32_t height,
                                                 std::int32_t resolution) {
  auto raster = native::RasterSurface::Create(width, height, resolution);
  if (!raster) return nullptr;
  return std::make_unique<native::NativeBitmapTarget>(std::move(raster));
}

}  // namespace pdf417::platform
