// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "render/placement.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace pdf417 {
namespace {

// One round of the transpose: within each pair of j-bit sub-blocks on the
// diagonal's either side, the two off-diagonal ones change places.
template <int j>
void SwapSubBlocks(std::uint64_t* a, std::uint64_t mask) {
  for (int base = 0; base < 64; base += 2 * j) {
    for (int k = base; k < base + j; ++k) {
      const std::uint64_t t = (a[k] ^ (a[k + j] >> j)) & mask;
      a[k] ^= t;
      a[k + j] ^= t << j;
    }
  }
}

// a[i] bit 63 - j becomes a[j] bit 63 - i: a 64 x 64 block of bits turned
// about its diagonal, in six rounds of swapping ever smaller sub-blocks. The
// rounds' strides are constants, so each unrolls into straight code; the
// first round (j = 32) is the caller's, done as the block is read.
void TransposeAfterFirstRound(std::uint64_t* a) {
  SwapSubBlocks<16>(a, 0x0000FFFF0000FFFFull);
  SwapSubBlocks<8>(a, 0x00FF00FF00FF00FFull);
  SwapSubBlocks<4>(a, 0x0F0F0F0F0F0F0F0Full);
  SwapSubBlocks<2>(a, 0x3333333333333333ull);
  SwapSubBlocks<1>(a, 0x5555555555555555ull);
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
// row rows - 1 - q (3) or q (1). A block of at most 32 (16, 8) symbol rows
// fills only part of a transpose's 64 rows, so 2 (4, 8) words of modules
// share one: each takes a band of the block's rows, and its cells come out
// in the same band of the turned words.
void TurnRows(const ModuleGrid& grid, bool clockwise, std::uint64_t* out, int wordsPerRow) {
  constexpr int w = ModuleGrid::kWordsPerRow;
  const int n = grid.rowModules, r = grid.rows, moduleWords = (n + 63) / 64;
  // Where each row of a block comes from: a word of the grid counted from
  // the group's first word of modules, or -1 for none.
  int from[64], partOf[64];
  std::uint64_t block[64];
  for (int cellBlock = 0; cellBlock * 64 < r; ++cellBlock) {
    const int cells = std::min(64, r - cellBlock * 64);
    int band = 64;
    while (band > 8 && cells <= band / 2) band /= 2;
    const std::uint64_t bandMask = ~std::uint64_t{0} << (64 - band);
    for (int q = 0; q < 64; ++q) {
      const int cell = cellBlock * 64 + q % band;
      partOf[q] = q / band;
      from[q] = q % band < cells ? (clockwise ? r - 1 - cell : cell) * w + partOf[q] : -1;
    }
    for (int word = 0; word < moduleWords; word += 64 / band) {
      // The first round of the transpose as the rows are read, which keeps
      // them in registers.
      const int parts = std::min(64 / band, moduleWords - word);
      auto source = [&](int q) { return from[q] >= 0 && partOf[q] < parts ? grid.words[from[q] + word] : 0; };
      for (int k = 0; k < 32; ++k) {
        const std::uint64_t x = source(k), y = source(k + 32);
        const std::uint64_t t = (x ^ (y >> 32)) & 0x00000000FFFFFFFFull;
        block[k] = x ^ t;
        block[k + 32] = y ^ t << 32;
      }
      TransposeAfterFirstRound(block);
      for (int part = 0; part < parts; ++part) {
        for (int t = 0; t < 64 && (word + part) * 64 + t < n; ++t) {
          const int module = (word + part) * 64 + t;
          const int k = clockwise ? module : n - 1 - module;
          out[static_cast<std::size_t>(k) * wordsPerRow + cellBlock] = block[t] << (part * band) & bandMask;
        }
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
