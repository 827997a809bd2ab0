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

// The bytes and edge masks of the bit range [from, to) of a row.
struct RowSpan {
  std::size_t firstByte, lastByte;
  std::uint8_t headMask, tailMask;

  RowSpan(std::int32_t from, std::int32_t to)
      : firstByte(static_cast<std::size_t>(from / 8)),
        lastByte(static_cast<std::size_t>((to - 1) / 8)),
        headMask(static_cast<std::uint8_t>(0xFF >> (from % 8))),
        tailMask(static_cast<std::uint8_t>(0xFF << (7 - (to - 1) % 8))) {}

  void Apply(std::uint8_t* row, bool bit) const {
    auto apply = [bit](std::uint8_t& byte, std::uint8_t mask) {
      byte = bit ? static_cast<std::uint8_t>(byte | mask) : static_cast<std::uint8_t>(byte & ~mask);
    };
    if (firstByte == lastByte) {
      apply(row[firstByte], headMask & tailMask);
      return;
    }
    apply(row[firstByte], headMask);
    // Bars are a few bytes wide: a plain loop beats a call to memset.
    const std::uint8_t fill = bit ? 0xFF : 0x00;
    const std::size_t middle = lastByte - firstByte - 1;
    if (middle <= 16) {
      for (std::size_t i = firstByte + 1; i < lastByte; ++i) row[i] = fill;
    } else {
      std::memset(row + firstByte + 1, fill, middle);
    }
    apply(row[lastByte], tailMask);
  }
};

// Sets (Bit true) or clears bits [left, right) of a row for each span; every
// span lies inside the row's pixels.
template <bool Bit, typename Span>
void PaintSpans(std::uint8_t* row, const Span* spans, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const auto left = static_cast<std::uint32_t>(spans[i].left);
    const auto last = static_cast<std::uint32_t>(spans[i].right) - 1;
    const std::uint32_t first = left >> 3, end = last >> 3;
    const auto head = static_cast<std::uint8_t>(0xFF >> (left & 7));
    const auto tail = static_cast<std::uint8_t>(0xFF << (7 - (last & 7)));
    auto apply = [row](std::uint32_t at, std::uint8_t mask) {
      row[at] = Bit ? static_cast<std::uint8_t>(row[at] | mask) : static_cast<std::uint8_t>(row[at] & ~mask);
    };
    if (first == end) {
      apply(first, head & tail);
      continue;
    }
    apply(first, head);
    for (std::uint32_t at = first + 1; at < end; ++at) row[at] = Bit ? 0xFF : 0x00;
    apply(end, tail);
  }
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

void RasterSurface::FillBits(std::int64_t left, std::int64_t top, std::int64_t right,
                             std::int64_t bottom, bool bit) {
  left = std::max<std::int64_t>(left, 0);
  top = std::max<std::int64_t>(top, 0);
  right = std::min<std::int64_t>(right, width_);
  bottom = std::min<std::int64_t>(bottom, height_);
  if (left >= right || top >= bottom) return;
  const auto l = static_cast<std::int32_t>(left), t = static_cast<std::int32_t>(top);
  const auto r = static_cast<std::int32_t>(right), b = static_cast<std::int32_t>(bottom);
  if (b - t >= 2 && r - l < width_) {
    if (bandCount_ != 0 &&
        (t != bandTop_ || b != bandBottom_ || bit != bandBit_ || bandCount_ == kBandSpans)) {
      FlushBand();
    }
    if (bandCount_ == 0) {
      bandTop_ = t;
      bandBottom_ = b;
      bandBit_ = bit;
      bandLow_ = l;
      bandHigh_ = r;
    }
    AppendToBand(l, r);
    return;
  }
  FlushBand();  // what waits was filled before this
  if (r - l == width_) {
    FillWholeRows(t, b, bit);
  } else {
    FillRows(l, t, r, b, bit);
  }
}

void RasterSurface::FillRows(std::int32_t left, std::int32_t top, std::int32_t right,
                             std::int32_t bottom, bool bit) const {
  const RowSpan span(left, right);
  for (std::int32_t y = top; y < bottom; ++y) span.Apply(Row(y), bit);
}

// Rows filled across the whole width are alike, padding included (always 0):
// the rows lie next to each other in the block, so one is filled and then
// copied in doubling chunks.
void RasterSurface::FillWholeRows(std::int32_t top, std::int32_t bottom, bool bit) const {
  std::uint8_t* first = Row(bottom - 1);  // the lowest address: rows are stored bottom-up
  RowSpan(0, width_).Apply(first, bit);
  const std::size_t rows = static_cast<std::size_t>(bottom - top);
  for (std::size_t done = 1; done < rows;) {
    const std::size_t chunk = std::min(done, rows - done);
    std::memcpy(first + done * stride_, first, chunk * stride_);
    done += chunk;
  }
}

void RasterSurface::FlushBand() const {
  if (bandCount_ == 0) return;
  const std::size_t count = std::exchange(bandCount_, 0);
  const std::int32_t top = bandTop_, bottom = bandBottom_;
  const bool bit = bandBit_;
  if (count == 1) {
    FillRows(bandSpans_[0].left, top, bandSpans_[0].right, bottom, bit);
    return;
  }
  auto paint = [&](std::uint8_t* row) {
    bit ? PaintSpans<true>(row, bandSpans_.data(), count) : PaintSpans<false>(row, bandSpans_.data(), count);
  };
  // The spans touch only bytes from ... from + bytes - 1, so a row that held
  // there what the first row held before ends up holding what it holds after.
  const std::size_t from = static_cast<std::size_t>(bandLow_ / 8);
  const std::size_t bytes = static_cast<std::size_t>((bandHigh_ - 1) / 8) + 1 - from;
  std::uint8_t* first = Row(top);
  std::uint8_t* before = block_.get() + blockSize_;  // the scratch row
  std::memcpy(before, first + from, bytes);
  paint(first);
  for (std::int32_t y = top + 1; y < bottom; ++y) {
    std::uint8_t* row = Row(y);
    if (std::memcmp(row + from, before, bytes) == 0) {
      std::memcpy(row + from, first + from, bytes);
    } else {
      paint(row);
    }
  }
}

void RasterSurface::FillRect(const Rect& rect, BrushId brush) {
  const ColorRef color = brush < brushes_.size() ? brushes_[brush] : kBlack;
  const bool bit = NearerWhite(color);
  if (JoinsBand(rect, bit)) {
    AppendToBand(rect.left, rect.right);
    return;
  }
  FillBits(rect.left, rect.top, rect.right, rect.bottom, bit);
}

// One call for a row of bars; each is filled as FillRect would, without a
// virtual call per bar.
void RasterSurface::FillRects(std::span<const Rect> rects, BrushId brush) {
  const ColorRef color = brush < brushes_.size() ? brushes_[brush] : kBlack;
  const bool bit = NearerWhite(color);
  for (std::size_t i = 0; i < rects.size();) {
    if (!JoinsBand(rects[i], bit)) {
      // The bars of an upright row (orientations 1 and 3) share their left
      // and right edges instead: the bytes and masks of the first serve the
      // rest, painted at once, in order.
      const Rect& rect = rects[i];
      if (i > 0 && rect.left == rects[i - 1].left && rect.right == rects[i - 1].right && rect.left >= 0 &&
          rect.left < rect.right && rect.right - rect.left < width_ && rect.right <= width_) {
        FlushBand();
        const RowSpan span(rect.left, rect.right);
        for (; i < rects.size() && rects[i].left == rect.left && rects[i].right == rect.right; ++i) {
          const std::int32_t top = std::max(rects[i].top, 0), bottom = std::min(rects[i].bottom, height_);
          for (std::int32_t y = top; y < bottom; ++y) span.Apply(Row(y), bit);
        }
        continue;
      }
      FillBits(rect.left, rect.top, rect.right, rect.bottom, bit);
      ++i;
      continue;
    }
    // The bars that follow and join the band too, with the band's state in
    // locals: the compiler cannot tell the spans from the rectangles.
    const std::int32_t top = bandTop_, bottom = bandBottom_;
    const auto width = static_cast<std::uint32_t>(width_);
    std::size_t count = bandCount_;
    std::int32_t low = bandLow_, high = bandHigh_;
    Span* spans = bandSpans_.data();
    for (; i < rects.size() && count < kBandSpans; ++i) {
      const Rect& rect = rects[i];
      const auto left = static_cast<std::uint32_t>(rect.left), right = static_cast<std::uint32_t>(rect.right);
      if (rect.top != top || rect.bottom != bottom || !(left < right && right <= width && right - left < width)) {
        break;
      }
      spans[count++] = {rect.left, rect.right};
      low = std::min(low, rect.left);
      high = std::max(high, rect.right);
    }
    bandCount_ = count;
    bandLow_ = low;
    bandHigh_ = high;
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
  FlushBand();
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
