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

// Sets (Bit) or clears bits [from, to) of one row; whole bytes in the middle.
template <bool Bit>
inline void PaintSpan(std::uint8_t* row, std::int32_t from, std::int32_t to) {
  const auto first = static_cast<std::size_t>(from >> 3), last = static_cast<std::size_t>((to - 1) >> 3);
  const auto head = static_cast<std::uint8_t>(0xFF >> (from & 7));
  const auto tail = static_cast<std::uint8_t>(0xFF << (7 - ((to - 1) & 7)));
  auto apply = [row](std::size_t at, std::uint8_t mask) {
    row[at] = Bit ? static_cast<std::uint8_t>(row[at] | mask) : static_cast<std::uint8_t>(row[at] & ~mask);
  };
  if (first == last) {
    apply(first, head & tail);
    return;
  }
  apply(first, head);
  // Bars are a few bytes wide: a plain loop beats a call to memset.
  for (std::size_t at = first + 1; at < last; ++at) row[at] = Bit ? 0xFF : 0x00;
  apply(last, tail);
}

void PaintSpan(std::uint8_t* row, std::int32_t from, std::int32_t to, bool bit) {
  bit ? PaintSpan<true>(row, from, to) : PaintSpan<false>(row, from, to);
}

template <bool Bit>
void PaintSpans(std::uint8_t* row, std::span<const Rect> bars) {
  for (const Rect& bar : bars) PaintSpan<Bit>(row, bar.left, bar.right);
}

}  // namespace

std::unique_ptr<RasterSurface> RasterSurface::Create(std::int32_t width, std::int32_t height,
                                                     std::int32_t resolution) {
  if (width <= 0 || height <= 0) return nullptr;
  const std::uint64_t stride = (static_cast<std::uint64_t>(width) + 31) / 32 * 4;
  const std::uint64_t size = kRowsOffset + stride * static_cast<std::uint64_t>(height);
  if (size + stride > std::numeric_limits<std::size_t>::max()) return nullptr;
  // calloc: the pages come zeroed from the system, so the padding bits cost nothing.
  // One row more, behind the block, is the band's scratch row.
  std::unique_ptr<std::uint8_t[], FreeDeleter> block(
      static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(size + stride), 1)));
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

std::uint8_t* RasterSurface::Row(std::int32_t y) const {
  return block_.get() + kRowsOffset + static_cast<std::size_t>(height_ - 1 - y) * stride_;
}

bool RasterSurface::BrushBit(BrushId brush) const {
  return NearerWhite(brush < brushes_.size() ? brushes_[brush] : kBlack);
}

bool RasterSurface::Clip(const Rect& rect, Rect& clipped) const {
  clipped = {std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, width_),
             std::min(rect.bottom, height_)};
  return clipped.left < clipped.right && clipped.top < clipped.bottom;
}

void RasterSurface::FillClipped(const Rect& rect, bool bit) {
  if (rect.right - rect.left < width_) {
    for (std::int32_t y = rect.top; y < rect.bottom; ++y) PaintSpan(Row(y), rect.left, rect.right, bit);
    return;
  }
  // Whole rows are alike, padding included (always 0), and lie next to each
  // other in the block: fill one, then copy it in doubling chunks.
  std::uint8_t* first = Row(rect.bottom - 1);  // the lowest address: rows are stored bottom-up
  PaintSpan(first, 0, width_, bit);
  const auto rows = static_cast<std::size_t>(rect.bottom - rect.top);
  for (std::size_t done = 1; done < rows;) {
    const std::size_t chunk = std::min(done, rows - done);
    std::memcpy(first + done * stride_, first, chunk * stride_);
    done += chunk;
  }
}

// The bars are painted into the band's first row, which is then copied to
// every further row that held the same bytes before; any other row is
// painted bar by bar. Only the bytes the bars touch are compared and copied.
void RasterSurface::FillBand(std::span<const Rect> bars, bool bit) {
  std::int32_t low = bars[0].left, high = bars[0].right;
  for (const Rect& bar : bars) {
    low = std::min(low, bar.left);
    high = std::max(high, bar.right);
  }
  const auto from = static_cast<std::size_t>(low >> 3);
  const std::size_t bytes = static_cast<std::size_t>((high - 1) >> 3) + 1 - from;
  auto paint = [&](std::uint8_t* row) { bit ? PaintSpans<true>(row, bars) : PaintSpans<false>(row, bars); };
  std::uint8_t* first = Row(bars[0].top);
  std::uint8_t* before = block_.get() + blockSize_;  // the scratch row
  std::memcpy(before, first + from, bytes);
  paint(first);
  for (std::int32_t y = bars[0].top + 1; y < bars[0].bottom; ++y) {
    std::uint8_t* row = Row(y);
    if (std::memcmp(row + from, before, bytes) == 0) {
      std::memcpy(row + from, first + from, bytes);
    } else {
      paint(row);
    }
  }
}

void RasterSurface::FillRect(const Rect& rect, BrushId brush) {
  Rect clipped;
  if (Clip(rect, clipped)) FillClipped(clipped, BrushBit(brush));
}

// A row of bars across the image shares its top and bottom edges: those are
// painted as one band. Anything else is filled one rectangle at a time.
void RasterSurface::FillRects(std::span<const Rect> rects, BrushId brush) {
  const bool bit = BrushBit(brush);
  const auto width = static_cast<std::uint32_t>(width_), height = static_cast<std::uint32_t>(height_);
  for (std::size_t i = 0; i < rects.size();) {
    const std::int32_t top = rects[i].top, bottom = rects[i].bottom;
    // Compared unsigned: a negative edge is out of range too.
    bool inside = static_cast<std::uint32_t>(top) < static_cast<std::uint32_t>(bottom) &&
                  static_cast<std::uint32_t>(bottom) <= height;
    std::size_t end = i;
    for (; end < rects.size() && end - i < clipped_.size() && rects[end].top == top && rects[end].bottom == bottom;
         ++end) {
      const auto left = static_cast<std::uint32_t>(rects[end].left), right = static_cast<std::uint32_t>(rects[end].right);
      inside = inside && left < right && right <= width;
    }
    if (end - i == 1) {
      FillRect(rects[i], brush);
    } else if (inside) {  // the usual row of bars: no clipping, no copy
      FillBand(rects.subspan(i, end - i), bit);
    } else {
      std::size_t count = 0;
      for (std::size_t j = i; j < end; ++j) count += Clip(rects[j], clipped_[count]) ? 1 : 0;
      if (count > 0) FillBand({clipped_.data(), count}, bit);
    }
    i = end;
  }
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
  std::int64_t left = x0, top = y0, right = x0 + 1, bottom = y0 + 1;  // the pixels painted
  if (y == y0 && x != x0) {
    left = x > x0 ? x0 : std::int64_t{x} + 1;
    right = x > x0 ? x : x0 + 1;
  } else if (x == x0 && y != y0) {
    top = y > y0 ? y0 : std::int64_t{y} + 1;
    bottom = y > y0 ? y : y0 + 1;
  } else {
    left = right;  // a point or a slanted line: the render draws neither
  }
  // Clipped in 64 bits: a line may end one pixel past the 32-bit range.
  const Rect line{static_cast<std::int32_t>(std::clamp<std::int64_t>(left, 0, width_)),
                  static_cast<std::int32_t>(std::clamp<std::int64_t>(top, 0, height_)),
                  static_cast<std::int32_t>(std::clamp<std::int64_t>(right, 0, width_)),
                  static_cast<std::int32_t>(std::clamp<std::int64_t>(bottom, 0, height_))};
  Rect clipped;
  if (Clip(line, clipped)) FillClipped(clipped, false);
  penX_ = x;
  penY_ = y;
}

bool RasterSurface::Pixel(std::int32_t x, std::int32_t y) const {
  const std::uint8_t* row = Row(y);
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
