// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "render/placement.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace pdf417 {
namespace {

// a[i] bit 63 - j becomes a[j] bit 63 - i: a 64 x 64 block of bits turned
// about its diagonal, in six rounds of swapping ever smaller sub-blocks.
void Transpose64(std::uint64_t* a) {
  std::uint64_t mask = 0x00000000FFFFFFFFull;
  for (int j = 32; j != 0; j >>= 1, mask ^= mask << j) {
    for (int k = 0; k < 64; k = ((k | j) + 1) & ~j) {
      const std::uint64_t t = (a[k] ^ (a[k | j] >> j)) & mask;
      a[k] ^= t;
      a[k | j] ^= t << j;
    }
  }
}

std::uint64_t Reverse64(std::uint64_t v) {
  v = (v >> 1 & 0x5555555555555555ull) | (v & 0x5555555555555555ull) << 1;
  v = (v >> 2 & 0x3333333333333333ull) | (v & 0x3333333333333333ull) << 2;
  v = (v >> 4 & 0x0F0F0F0F0F0F0F0Full) | (v & 0x0F0F0F0F0F0F0F0Full) << 4;
  return __builtin_bswap64(v);
}

// Orientation 2: the rows in reverse order, each read right to left.
void MirrorRows(const ModuleGrid& grid, std::uint64_t* out) {
  constexpr int w = ModuleGrid::kWordsPerRow;
  const int shift = 64 * w - grid.rowModules;  // the reversed row's lead of zeros
  for (int k = 0; k < grid.rows; ++k) {
    const std::uint64_t* in = grid.Row(grid.rows - 1 - k);
    std::uint64_t* row = out + static_cast<std::size_t>(k) * w;
    std::uint64_t reversed[w];
    for (int i = 0; i < w; ++i) reversed[i] = Reverse64(in[w - 1 - i]);
    const int words = shift / 64, bits = shift % 64;
    for (int i = 0; i < w; ++i) {
      const int from = i + words;
      const std::uint64_t high = from < w ? reversed[from] : 0;
      const std::uint64_t low = from + 1 < w ? reversed[from + 1] : 0;
      row[i] = bits == 0 ? high : (high << bits | low >> (64 - bits));
    }
  }
}

// Orientations 1 and 3: one device row per module, one cell per symbol row.
// Device row k is module k (3) or rowModules - 1 - k (1); cell q is symbol
// row rows - 1 - q (3) or q (1).
void TurnRows(const ModuleGrid& grid, bool clockwise, std::uint64_t* out, int wordsPerRow) {
  const int n = grid.rowModules, r = grid.rows;
  std::uint64_t block[64];
  for (int cellBlock = 0; cellBlock * 64 < r; ++cellBlock) {
    for (int word = 0; word * 64 < n; ++word) {
      for (int q = 0; q < 64; ++q) {
        const int cell = cellBlock * 64 + q;
        block[q] = cell < r ? grid.Row(clockwise ? r - 1 - cell : cell)[word] : 0;
      }
      Transpose64(block);
      for (int t = 0; t < 64 && word * 64 + t < n; ++t) {
        const int module = word * 64 + t;
        const int k = clockwise ? module : n - 1 - module;
        out[static_cast<std::size_t>(k) * wordsPerRow + cellBlock] = block[t];
      }
    }
  }
}

}  // namespace

bool PlaceSymbol(const ModuleGrid& grid, std::int32_t imageWidth, std::int32_t imageHeight,
                 int orientation, std::int32_t moduleWidth, std::int32_t rowHeight,
                 Placement& placement) {
  // Every coordinate of the picture is a sum of the image size, a margin, a
  // position within a row and one within the stack; all stay in range when
  // their largest possible sum does.
  const std::int64_t rowLength = std::int64_t{grid.rowModules} * moduleWidth;
  const std::int64_t stack = std::int64_t{grid.rows} * rowHeight;
  const std::int64_t image = std::max(imageWidth, imageHeight);
  if (image + 2 * (rowLength + stack) > std::numeric_limits<std::int32_t>::max()) return false;

  Placement p;
  p.imageWidth = imageWidth;
  p.imageHeight = imageHeight;
  p.orientation = orientation;
  p.rows = grid.rows;
  p.rowModules = grid.rowModules;
  p.moduleWidth = moduleWidth;
  p.rowHeight = rowHeight;
  p.rowLength = static_cast<std::int32_t>(rowLength);
  p.stackExtent = static_cast<std::int32_t>(stack);
  const std::int32_t along = p.RowsAlongX() ? imageWidth : imageHeight;
  const std::int32_t across = p.RowsAlongX() ? imageHeight : imageWidth;
  p.alongMargin = std::max((along - p.rowLength) / 2, 0);
  p.acrossMargin = std::max((across - p.stackExtent) / 2, 0);
  placement = p;
  return true;
}

// Orientations 1 and 2 run their rows back from the far edge of the image;
// the stack always starts at the margin across.
Placement::RowFrame Placement::Row(int row) const {
  RowFrame f;
  const std::int32_t near = row * rowHeight;  // the row's offset from the stack's first edge
  const std::int32_t far = acrossMargin + stackExtent - near - rowHeight;  // the same from the last
  f.alongX_ = RowsAlongX();
  f.step_ = orientation == 1 || orientation == 2 ? -moduleWidth : moduleWidth;
  switch (orientation) {
    case 1:
      f.start_ = imageHeight - alongMargin, f.across0_ = acrossMargin + near;
      break;
    case 2:
      f.start_ = imageWidth - alongMargin, f.across0_ = far;
      break;
    case 3:
      f.start_ = alongMargin, f.across0_ = far;
      break;
    default:
      f.start_ = alongMargin, f.across0_ = acrossMargin + near;
      break;
  }
  f.across1_ = f.across0_ + rowHeight;
  return f;
}

void TurnGrid(const ModuleGrid& grid, const Placement& placement, DeviceGrid& device) {
  const Placement& p = placement;
  if (p.RowsAlongX()) {
    device.rowCount = grid.rows;
    device.cellsPerRow = grid.rowModules;
    device.wordsPerRow = ModuleGrid::kWordsPerRow;
    device.cellWidth = p.moduleWidth;
    device.cellHeight = p.rowHeight;
    device.y0 = p.acrossMargin;
    if (p.orientation == 0) {
      device.x0 = p.alongMargin;
      device.words = grid.words.data();
    } else {
      device.x0 = std::int64_t{p.imageWidth} - p.alongMargin - p.rowLength;
      MirrorRows(grid, device.turned.data());
      device.words = device.turned.data();
    }
    return;
  }
  device.rowCount = grid.rowModules;
  device.cellsPerRow = grid.rows;
  device.wordsPerRow = (grid.rows + 63) / 64;
  device.cellWidth = p.rowHeight;
  device.cellHeight = p.moduleWidth;
  device.x0 = p.acrossMargin;
  const bool clockwise = p.orientation == 3;
  device.y0 = clockwise ? p.alongMargin : std::int64_t{p.imageHeight} - p.alongMargin - p.rowLength;
  TurnRows(grid, clockwise, device.turned.data(), device.wordsPerRow);
  device.words = device.turned.data();
}

}  // namespace pdf417
