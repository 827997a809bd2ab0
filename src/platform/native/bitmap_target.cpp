// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The off-screen bitmap of the native build: the rows of modules are expanded
// straight into the one-bit rows of a DIB block, reduced to one bit at once
// by the rule GDI's capture follows.
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "platform/platform.h"
#include "render/raster.h"

namespace pdf417::native {
namespace {

constexpr std::size_t kRowsOffset = 48;  // info header and colour table

bool NearerWhite(ColorRef color) {
  return (color & 0xFF) + (color >> 8 & 0xFF) + (color >> 16 & 0xFF) >= 383;
}

class RasterBitmapTarget final : public platform::BitmapTarget {
 public:
  // Null when the block cannot be allocated.
  static std::unique_ptr<RasterBitmapTarget> Create(std::int32_t width, std::int32_t height,
                                                    std::int32_t resolution) {
    if (width <= 0 || height <= 0) return nullptr;
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) + 31) / 32 * 4;
    const std::uint64_t size = kRowsOffset + stride * static_cast<std::uint64_t>(height);
    if (size > std::numeric_limits<std::size_t>::max()) return nullptr;
    // Not cleared: the raster writes every byte of every row, padding too.
    auto* block = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(size)));
    if (block == nullptr) return nullptr;
    return std::unique_ptr<RasterBitmapTarget>(
        new RasterBitmapTarget(width, height, resolution, static_cast<std::size_t>(stride), block,
                               static_cast<std::size_t>(size)));
  }

  ~RasterBitmapTarget() override { std::free(block_); }

  std::int32_t Resolution(Axis) const override { return resolution_; }

  platform::Bytes Draw(const ModuleGrid& grid, const Placement& placement, const Colors& colors,
                       int frameStyle, std::span<const std::uint8_t, 40> infoHeader) override {
    std::memcpy(block_, infoHeader.data(), infoHeader.size());
    static constexpr std::uint8_t kColorTable[8] = {0, 0, 0, 0, 255, 255, 255, 0};
    std::memcpy(block_ + 40, kColorTable, sizeof kColorTable);
    const PixelRows rows{block_ + kRowsOffset + (static_cast<std::size_t>(height_) - 1) * stride_,
                         -static_cast<std::ptrdiff_t>(stride_), width_, height_, stride_, false};
    RasterizeSymbol(grid, placement, {NearerWhite(colors.barColor), NearerWhite(colors.backgroundColor), false},
                    frameStyle, rows);
    return {block_, size_};
  }

 private:
  RasterBitmapTarget(std::int32_t width, std::int32_t height, std::int32_t resolution, std::size_t stride,
                     std::uint8_t* block, std::size_t size)
      : width_(width), height_(height), resolution_(resolution), stride_(stride), block_(block), size_(size) {}

  std::int32_t width_, height_, resolution_;
  std::size_t stride_;
  std::uint8_t* block_;
  std::size_t size_;
};

}  // namespace
}  // namespace pdf417::native

namespace pdf417::platform {

std::unique_ptr<BitmapTarget> CreateBitmapTarget(std::int32_t width, std::int32_t height,
                                                 std::int32_t resolution) {
  return native::RasterBitmapTarget::Create(width, height, resolution);
}

}  // namespace pdf417::platform
