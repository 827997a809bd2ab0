// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "render/raster.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "render/frame.h"

namespace pdf417 {
namespace {

constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};

// kExpand[w - 1][b]: the 8 bits of b, each repeated w times (1 ... 8), as
// the low 8 * w bits of a word, the first bit leading.
constexpr std::array<std::array<std::uint64_t, 256>, 8> kExpand = [] {
  std::array<std::array<std::uint64_t, 256>, 8> table{};
  for (int w = 1; w <= 8; ++w) {
    const std::uint64_t cell = (std::uint64_t{1} << w) - 1;
    for (int b = 0; b < 256; ++b) {
      std::uint64_t v = 0;
      for (int bit = 7; bit >= 0; --bit) v = v << w | ((b >> bit & 1) != 0 ? cell : 0);
      table[static_cast<std::size_t>(w - 1)][static_cast<std::size_t>(b)] = v;
    }
  }
  return table;
}();

// Writes bits into a line of words, first bit in the most significant one.
class LineWriter {
 public:
  // Starts at bit `at` of `line`; the bits before it in that word are 0.
  LineWriter(std::uint64_t* line, std::int64_t at) : out_(line + at / 64), used_(static_cast<int>(at % 64)) {}

  void Put(std::uint64_t bits, int count) {  // the low `count` bits, 1 ... 64
    const int room = 64 - used_;
    if (count < room) {
      word_ |= bits << (room - count);
      used_ += count;
      return;
    }
    const int spill = count - room;
    *out_++ = word_ | bits >> spill;
    word_ = spill == 0 ? 0 : bits << (64 - spill);
    used_ = spill;
  }
  void Finish() {
    if (used_ > 0) *out_ = word_;
  }

 private:
  std::uint64_t* out_;
  std::uint64_t word_ = 0;
  int used_;
};

// The bar mask of one device row, in device pixels from x = 0, into `line`,
// whose words cover the image's width and are 0 where nothing is set.
// Cells of up to 8 pixels go 8 at a time through the expansion table.
void ExpandRow(const std::uint64_t* cells, int cellCount, std::int64_t x0, std::int32_t cellWidth,
               std::int32_t width, std::uint64_t* line) {
  const std::int64_t end = std::min<std::int64_t>(width, x0 + std::int64_t{cellCount} * cellWidth);
  if (cellWidth <= 8) {
    const int byteCount = (cellCount + 7) / 8;
    const std::int64_t bytePixels = 8 * cellWidth;
    // Bytes of cells wholly left of the image are skipped; a byte partly left
    // of it gives only its bits from x = 0 on.
    int b = x0 < 0 ? static_cast<int>(std::min<std::int64_t>(-x0 / bytePixels, byteCount)) : 0;
    std::int64_t x = x0 + b * bytePixels;
    const std::array<std::uint64_t, 256>& table = kExpand[static_cast<std::size_t>(cellWidth - 1)];
    // The cells as bytes in reading order: a word's most significant byte first.
    std::array<std::uint8_t, 8 * ModuleGrid::kWordsPerRow> bytes;
    for (int i = 0; i < (byteCount + 7) / 8; ++i) {
      const std::uint64_t word = __builtin_bswap64(cells[i]);
      std::memcpy(&bytes[static_cast<std::size_t>(8 * i)], &word, 8);
    }
    auto cellByte = [&bytes](int at) { return bytes[static_cast<std::size_t>(at)]; };
    if (x < 0 && b < byteCount) {
      const int keep = static_cast<int>(bytePixels + x);
      LineWriter out(line, 0);
      out.Put(table[cellByte(b)] & (kAllOnes >> (64 - keep)), keep);
      for (++b, x = keep; b < byteCount && x < end; ++b, x += bytePixels) {
        out.Put(table[cellByte(b)], static_cast<int>(bytePixels));
      }
      out.Finish();
    } else if (b < byteCount && x < end) {
      // As many bytes of cells as fill a word go out at once: four of cells
      // two pixels wide, eight of one pixel.
      const int group = static_cast<int>(64 / bytePixels);
      const int groupBits = static_cast<int>(group * bytePixels);
      const int shift = static_cast<int>(bytePixels) % 64;
      LineWriter out(line, x);
      for (; b < byteCount && x < end; b += group, x += groupBits) {
        std::uint64_t bits = table[cellByte(b)];
        for (int j = 1; j < group; ++j) bits = bits << shift | (b + j < byteCount ? table[cellByte(b + j)] : 0);
        out.Put(bits, groupBits);
      }
      out.Finish();
    }
  } else {
    ForEachBarRun(cells, cellCount, [&](int from, int to) {
      const std::int64_t left = std::max<std::int64_t>(0, x0 + std::int64_t{from} * cellWidth);
      const std::int64_t right = std::min<std::int64_t>(end, x0 + std::int64_t{to} * cellWidth);
      if (left >= right) return;
      const std::int64_t first = left / 64, last = (right - 1) / 64;
      const std::uint64_t head = kAllOnes >> (left % 64), tail = kAllOnes << (63 - (right - 1) % 64);
      if (first == last) {
        line[first] |= head & tail;
        return;
      }
      line[first] |= head;
      for (std::int64_t i = first + 1; i < last; ++i) line[i] = kAllOnes;
      line[last] |= tail;
    });
  }
}

// A line of words as the bytes of a pixel row, most significant first,
// inverted for bars of 0, with nothing past the image's width: whole words
// into `out`, which has room for rowBytes and up to 7 more.
void StoreLine(const std::uint64_t* line, bool invert, std::int32_t width, std::size_t rowBytes,
               std::uint64_t* out) {
  const auto words = static_cast<std::size_t>((std::int64_t{width} + 63) / 64);
  const std::uint64_t flip = invert ? kAllOnes : 0;
  for (std::size_t i = 0; i + 1 < words; ++i) out[i] = __builtin_bswap64(line[i] ^ flip);
  const std::uint64_t last = width % 64 == 0 ? kAllOnes : kAllOnes << (64 - width % 64);
  out[words - 1] = __builtin_bswap64((line[words - 1] ^ flip) & last);
  for (std::size_t i = words; 8 * i < rowBytes; ++i) out[i] = 0;
}

// The same line as exactly the rowBytes bytes of one pixel row of the image,
// stored in place: nothing is written past the row.
void StoreRow(const std::uint64_t* line, bool invert, std::int32_t width, std::size_t rowBytes, std::uint8_t* out) {
  const auto words = static_cast<std::size_t>((std::int64_t{width} + 63) / 64);
  const std::uint64_t flip = invert ? kAllOnes : 0;
  for (std::size_t i = 0; i + 1 < words; ++i) {
    const std::uint64_t word = __builtin_bswap64(line[i] ^ flip);
    std::memcpy(out + 8 * i, &word, 8);
  }
  const std::uint64_t mask = width % 64 == 0 ? kAllOnes : kAllOnes << (64 - width % 64);
  const std::uint64_t last = __builtin_bswap64((line[words - 1] ^ flip) & mask);
  const std::size_t at = 8 * (words - 1);
  std::memcpy(out + at, &last, std::min<std::size_t>(8, rowBytes - at));
  if (rowBytes > at + 8) std::memset(out + at + 8, 0, rowBytes - at - 8);
}

// Pixel rows [from, to) become the bytes of `pixels`. Rows that lie next to
// each other in memory are filled from the first in doubling copies.
void CopyRows(const PixelRows& rows, std::int64_t from, std::int64_t to, const void* pixels) {
  if (from >= to) return;
  const auto count = static_cast<std::size_t>(to - from);
  const auto rowBytes = static_cast<std::ptrdiff_t>(rows.rowBytes);
  if (rows.step != rowBytes && rows.step != -rowBytes) {
    for (std::int64_t y = from; y < to; ++y) std::memcpy(rows.top + y * rows.step, pixels, rows.rowBytes);
    return;
  }
  std::uint8_t* const low = rows.top + (rows.step > 0 ? from : to - 1) * rows.step;
  std::memcpy(low, pixels, rows.rowBytes);
  for (std::size_t done = 1; done < count;) {
    const std::size_t chunk = std::min(done, count - done);
    std::memcpy(low + done * rows.rowBytes, low, chunk * rows.rowBytes);
    done += chunk;
  }
}

// A line paints up to, not including, its end point, so one towards smaller
// coordinates covers (end, start].
void DrawFrameLines(const PixelRows& rows, int frameStyle, bool bit) {
  auto paint = [&rows, bit](std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
    left = std::clamp<std::int64_t>(left, 0, rows.width);
    right = std::clamp<std::int64_t>(right, 0, rows.width);
    top = std::clamp<std::int64_t>(top, 0, rows.height);
    bottom = std::clamp<std::int64_t>(bottom, 0, rows.height);
    for (std::int64_t y = top; y < bottom; ++y) {
      std::uint8_t* row = rows.top + y * rows.step;
      for (std::int64_t x = left; x < right;) {
        if (x % 8 == 0 && right - x >= 8) {
          const std::int64_t bytes = (right - x) / 8;
          std::memset(row + x / 8, bit ? 0xFF : 0, static_cast<std::size_t>(bytes));
          x += 8 * bytes;
        } else {
          const auto mask = static_cast<std::uint8_t>(0x80 >> (x % 8));
          row[x / 8] = static_cast<std::uint8_t>(bit ? row[x / 8] | mask : row[x / 8] & ~mask);
          ++x;
        }
      }
    }
  };
  ForEachFrameLine(rows.width, rows.height, frameStyle,
                   [&](std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
                     if (y1 == y0 && x1 != x0) {
                       paint(x1 > x0 ? x0 : x1 + 1, y0, x1 > x0 ? x1 : x0 + 1, y0 + 1);
                     } else if (x1 == x0 && y1 != y0) {
                       paint(x0, y1 > y0 ? y0 : y1 + 1, x0 + 1, y1 > y0 ? y1 : y0 + 1);
                     }
                   });
}

// Short device rows: at most 128 cells, as a turned symbol's are (a cell a
// symbol row, a device row a module, a few pixels high each). There are many
// of them, so what the general path does per device row (a table walk with
// a branch a byte, a pass over the whole line, a copy call a pixel row) is
// the cost. Cells wider than the table's have each device row's few words
// built run by run and stored straight into its pixel rows, two words a
// store; narrower ones are ByteCellRows' below.
struct ShortRows {
  std::int64_t x0;
  std::int32_t cellWidth, width;
  int cellCount, cellWords;
  int shift;                 // x0 % 64: where the first cell begins in its word
  std::size_t first;         // the word of a pixel row that the first cell begins in
  std::size_t wordCount;     // the words from `first` that hold pixels of the symbol, in the image
  std::size_t wholeWords;    // those of them that lie wholly within rowBytes
  std::size_t tailBytes;     // the bytes of the one after those, if it holds pixels of the symbol
  std::size_t lastWord;      // the image's last word, counted from `first`
  std::uint64_t flip, lastMask;  // the bits of a space; the image's pixels in its last word
};

// The words of one device row from `first` on, as stored: most significant
// byte first, inverted for bars of 0, nothing past the image's width.
std::uint64_t StoredWord(const ShortRows& s, std::uint64_t bars) { return __builtin_bswap64(bars ^ s.flip); }
void ClipShortRow(const ShortRows& s, std::uint64_t* built) {
  if (s.lastWord < s.wordCount) built[s.lastWord] &= __builtin_bswap64(s.lastMask);
}

// Cells wider than the table's go run by run into the zeroed `line`, which is
// left zeroed again.
void BuildWideShortRow(const ShortRows& s, const std::uint64_t* cells, std::uint64_t* line, std::uint64_t* built) {
  ExpandRow(cells, s.cellCount, s.x0, s.cellWidth, s.width, line);
  for (std::size_t j = 0; j < s.wordCount; ++j) {
    built[j] = StoredWord(s, line[s.first + j]);
    line[s.first + j] = 0;
  }
  ClipShortRow(s, built);
}

// The built words into pixel rows [from, to), two words a store: the rows
// are a few pixels high and a few words wide, too short for a copy call.
void StoreShortRow(const ShortRows& s, const std::uint64_t* built, const PixelRows& rows, std::int64_t from,
                   std::int64_t to) {
  // Held in locals: the stores are of bytes, which could alias them.
  const std::size_t whole = s.wholeWords, tailBytes = s.tailBytes;
  std::uint8_t* const start = rows.top + 8 * s.first;
  const std::ptrdiff_t step = rows.step;
  std::uint8_t tail[8];
  std::memcpy(tail, &built[whole], 8);
  for (std::int64_t y = from; y < to; ++y) {
    std::uint8_t* const out = start + y * step;
    std::size_t i = 0;
    for (; i + 2 <= whole; i += 2) std::memcpy(out + 8 * i, &built[i], 16);
    if (i < whole) std::memcpy(out + 8 * i, &built[i], 8);
    if (tailBytes != 0) {
      std::uint8_t* const end = out + 8 * whole;
      std::size_t at = 0;
      if (tailBytes & 4) std::memcpy(end, tail, 4), at = 4;
      if (tailBytes & 2) std::memcpy(end + at, tail + at, 2), at += 2;
      if (tailBytes & 1) end[at] = tail[at];
    }
  }
}

// Cells wider than the table's, device row by device row.
void PaintWideShortRows(const ShortRows& s, const DeviceGrid& device, const PixelRows& rows, std::int64_t top,
                        std::int64_t bottom, std::uint64_t* line, std::uint64_t* built) {
  const std::int64_t cellHeight = device.cellHeight;
  for (int k = 0; k < device.rowCount; ++k) {
    const std::int64_t from = std::max(top, device.y0 + k * cellHeight);
    const std::int64_t to = std::min(bottom, device.y0 + (k + 1) * cellHeight);
    if (from >= to) continue;
    BuildWideShortRow(s, device.Row(k), line, built);
    StoreShortRow(s, built, rows, from, to);
  }
}

// n bytes, 16 at a time and the last 16 overlapping the ones before: n is
// the same for every row of a picture, so the branches are foreseen.
[[gnu::always_inline]] inline void CopyShortBytes(std::uint8_t* out, const std::uint8_t* in, std::size_t n) {
  if (n >= 16) {
    for (std::size_t i = 0; i + 16 < n; i += 16) std::memcpy(out + i, in + i, 16);
    std::memcpy(out + n - 16, in + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(out, in, 8);
    std::memcpy(out + n - 8, in + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(out, in, 4);
    std::memcpy(out + n - 4, in + n - 4, 4);
  } else {
    for (std::size_t i = 0; i < n; ++i) out[i] = in[i];
  }
}

// Cells of 1 to 8 pixels. A byte of such cells is exactly w bytes of pixels,
// so with two tables made for the picture, a byte's pixels moved right by
// the symbol's bit offset (the first w bytes, inverted for bars of 0) and
// the bits of them that spill into the next byte, each byte of cells becomes
// one 8-byte store at its byte offset, which the next store overlaps: no
// shift at run time. A device row is built so into a row of its own and
// stored from there into each of its pixel rows, 16 bytes a store.
class ByteCellRows {
 public:
  // Up to 128 cells of 8 pixels, and the 8 bytes the last store spans.
  static constexpr std::size_t kSpan = 16 * 8 + 8;
  // A row of up to this many bytes is built whole, quiet zone and all, so no
  // pixel is stored twice; a wider one gets its quiet zone in copies first.
  static constexpr std::size_t kWholeRowBytes = 256;

  ByteCellRows(const DeviceGrid& device, RasterColors colors, const PixelRows& rows, const std::uint64_t* background)
      : device_(device), pixels_(rows), cellBytes_((device.cellsPerRow + 7) / 8) {
    const int w = device.cellWidth, offset = static_cast<int>(device.x0 % 8);
    const std::uint64_t flip = colors.bar ? 0 : kAllOnes;
    for (int c = 0; c < 256; ++c) {
      const std::uint64_t pixels = kExpand[static_cast<std::size_t>(w - 1)][static_cast<std::size_t>(c)];
      // The w bytes' bits from the most significant on: the byte's pixels
      // after `offset` bits of the byte before.
      const std::uint64_t moved = (pixels << (64 - 8 * w)) >> offset;
      const std::uint64_t spill = offset == 0 ? 0 : pixels << (64 - offset);  // the last `offset` pixels
      head_[static_cast<std::size_t>(c)] = __builtin_bswap64(moved ^ flip);
      tail_[static_cast<std::size_t>(c)] = __builtin_bswap64(spill);
    }
    const auto first = static_cast<std::size_t>(device.x0 / 8);
    const std::int64_t right = std::min<std::int64_t>(rows.width, device.x0 + std::int64_t{device.cellsPerRow} * w);
    const auto end = static_cast<std::size_t>((right + 7) / 8);  // after the last byte with the symbol's pixels
    whole_ = rows.rowBytes <= kWholeRowBytes;
    base_ = whole_ ? 0 : first;
    at_ = first - base_;
    copyFrom_ = whole_ ? 0 : first;
    copyBytes_ = whole_ ? rows.rowBytes : end - first;
    endByte_ = end - 1 - base_;
    const bool edge = rows.width % 8 != 0 && end == static_cast<std::size_t>((rows.width + 7) / 8);
    endMask_ = static_cast<std::uint8_t>(edge ? 0xFF << (8 - rows.width % 8) : 0xFF);
    // Only what is stored into the image: a whole row's bytes up to rowBytes.
    restoreFrom_ = end - base_;
    const std::size_t stored = at_ + static_cast<std::size_t>(w) * static_cast<std::size_t>(cellBytes_ + 1) + 8;
    restoreBytes_ = whole_ ? std::min(stored, rows.rowBytes) - restoreFrom_ : 0;
    // The picture's own row past the symbol, padding 0, for what the
    // stores past the symbol's last byte overwrite.
    background_.fill(0);
    if (whole_) std::memcpy(background_.data(), background, rows.rowBytes);
    rows_[0] = rows_[1] = background_;
  }

  bool whole() const { return whole_; }

  // Each device row is built while the one before it is stored: the 16-byte
  // loads of a row just built, over several of its 8-byte stores, would wait
  // for those to reach the cache.
  void Paint(std::int64_t top, std::int64_t bottom) {
    // All in locals: the stores are of bytes, which could alias members.
    const std::int64_t cellHeight = device_.cellHeight, y0 = device_.y0;
    const int rowCount = device_.rowCount, count = cellBytes_;
    const bool twoWords = device_.wordsPerRow > 1;
    const auto w = static_cast<std::size_t>(device_.cellWidth);
    const std::uint64_t* const head = head_.data();
    const std::uint64_t* const tail = tail_.data();
    std::uint8_t* const start = pixels_.top + copyFrom_;
    const std::ptrdiff_t step = pixels_.step;
    const std::size_t copyBytes = copyBytes_, at = at_, endByte = endByte_;
    const std::size_t restoreFrom = restoreFrom_, restoreBytes = restoreBytes_;
    const std::uint8_t endMask = endMask_;
    const std::uint8_t* const background = background_.data();
    const std::uint8_t* built = nullptr;
    std::int64_t builtFrom = 0, builtTo = 0;
    for (int k = 0; k < rowCount; ++k) {
      const std::int64_t from = std::max(top, y0 + k * cellHeight);
      const std::int64_t to = std::min(bottom, y0 + (k + 1) * cellHeight);
      if (from >= to) continue;
      std::uint8_t* const row = rows_[static_cast<std::size_t>(k % 2)].data();
      // The cells past the symbol's are 0, so the last spill's byte is one
      // of no bars whether it lies in a word of cells or past them.
      const std::uint64_t* const cells = device_.words + static_cast<std::size_t>(k) * (twoWords ? 2 : 1);
      std::uint64_t word = cells[0];
      const std::uint64_t next = twoWords ? cells[1] : 0;
      std::uint8_t* out = row + at;
      std::size_t before = 0;
      for (int b = 0; b <= count; ++b, out += w) {
        if (b == 8) word = next;
        const auto c = static_cast<std::size_t>(word >> 56);
        word <<= 8;
        const std::uint64_t stored = head[c] ^ tail[before];
        std::memcpy(out, &stored, 8);
        before = c;
      }
      if (endMask != 0xFF) row[endByte] &= endMask;
      if (restoreBytes != 0) CopyShortBytes(row + restoreFrom, background + restoreFrom, restoreBytes);
      for (std::int64_t y = builtFrom; y < builtTo; ++y) CopyShortBytes(start + y * step, built, copyBytes);
      built = row, builtFrom = from, builtTo = to;
    }
    for (std::int64_t y = builtFrom; y < builtTo; ++y) CopyShortBytes(start + y * step, built, copyBytes);
  }

 private:
  const DeviceGrid& device_;
  const PixelRows& pixels_;
  int cellBytes_;
  bool whole_;
  std::size_t base_;      // the byte of a pixel row that the built row begins at
  std::size_t at_;        // the built row's byte that the first cell begins in
  std::size_t copyFrom_, copyBytes_;  // the bytes of each pixel row stored from the built row
  std::size_t endByte_;   // the built row's last byte with pixels of the symbol in the image
  std::uint8_t endMask_;  // its pixels in the image
  std::size_t restoreFrom_, restoreBytes_;  // the bytes past it that the stores overwrite
  std::array<std::uint64_t, 256> head_, tail_;
  std::array<std::uint8_t, kWholeRowBytes + kSpan + 8> background_;
  std::array<std::array<std::uint8_t, kWholeRowBytes + kSpan + 8>, 2> rows_;  // built in turn
};

// Pixel rows [top, bottom) of the symbol. `background` holds a row of the
// background as stored (with room for rowBytes and up to 7 more) and may be
// used for scratch; `line` is zeroed.
void PaintShortRows(const DeviceGrid& device, RasterColors colors, const PixelRows& rows, std::int64_t top,
                    std::int64_t bottom, std::uint64_t* line, std::uint64_t* background) {
  ShortRows s{};
  s.x0 = device.x0;
  s.cellWidth = device.cellWidth;
  s.width = rows.width;
  s.cellCount = device.cellsPerRow;
  s.cellWords = device.wordsPerRow;
  s.shift = static_cast<int>(device.x0 % 64);
  s.first = static_cast<std::size_t>(device.x0 / 64);
  const auto lineEnd = static_cast<std::size_t>((std::int64_t{rows.width} + 63) / 64);
  const std::int64_t right = device.x0 + std::int64_t{device.cellsPerRow} * device.cellWidth;
  const auto symbolEnd = static_cast<std::size_t>((right + 63) / 64);
  const std::size_t end = std::min(lineEnd, symbolEnd);
  s.wordCount = end > s.first ? end - s.first : 0;
  const std::size_t fullWords = rows.rowBytes / 8;
  // first < lineEnd <= fullWords + 1: the symbol begins within the image.
  s.wholeWords = std::min(s.wordCount, fullWords - s.first);
  s.tailBytes = s.first + s.wordCount > fullWords ? rows.rowBytes % 8 : 0;
  s.flip = colors.bar ? 0 : kAllOnes;
  s.lastMask = rows.width % 64 == 0 ? kAllOnes : kAllOnes << (64 - rows.width % 64);
  if (s.wordCount == 0) return CopyRows(rows, top, bottom, background);
  s.lastWord = lineEnd - 1 - s.first;
  if (device.cellWidth <= 8) {
    ByteCellRows painter(device, colors, rows, background);
    if (!painter.whole()) CopyRows(rows, top, bottom, background);
    return painter.Paint(top, bottom);
  }
  // The quiet zone and the padding around the words built: most of a narrow
  // symbol's row, nothing of a wide one.
  if (s.first > 0 || 8 * s.wordCount < rows.rowBytes) CopyRows(rows, top, bottom, background);
  PaintWideShortRows(s, device, rows, top, bottom, line, background);
}

}  // namespace

void RasterizeSymbol(const ModuleGrid& grid, const Placement& placement, RasterColors colors,
                     int frameStyle, const PixelRows& rows) {
  // A line of words as wide as the image and the bytes of a background row,
  // on the stack unless the image is very wide; the symbol's rows are stored
  // straight into the image.
  const auto lineWords = static_cast<std::size_t>((std::int64_t{rows.width} + 63) / 64) + 1;
  std::array<std::uint64_t, 2 * 160> small{};
  std::vector<std::uint64_t> large;
  std::uint64_t* line = small.data();
  if (lineWords > small.size() / 2) {
    large.assign(2 * lineWords, 0);
    line = large.data();
  }
  std::uint64_t* const background = line + lineWords;
  StoreLine(line, colors.background, rows.width, rows.rowBytes, background);  // line is all 0 yet

  DeviceGrid device;
  TurnGrid(grid, placement, device);
  const std::int64_t cellHeight = device.cellHeight, height = rows.height;
  const std::int64_t symbolTop = std::clamp<std::int64_t>(device.y0, 0, height);
  const std::int64_t symbolBottom = std::clamp<std::int64_t>(device.y0 + device.rowCount * cellHeight, 0, height);
  auto fillBackground = [&](std::int64_t from, std::int64_t to) {
    if (!rows.zeroed || colors.background) CopyRows(rows, from, to, background);
  };
  fillBackground(0, symbolTop);  // above the symbol and below it
  fillBackground(symbolBottom, height);
  if (colors.bar == colors.background || device.cellWidth == 0) {
    fillBackground(symbolTop, symbolBottom);
  } else if (device.wordsPerRow <= 2 && device.x0 >= 0) {
    PaintShortRows(device, colors, rows, symbolTop, symbolBottom, line, background);
  } else {
    // A turned symbol has a device row for each module along its rows, a
    // few pixels high: each is expanded once and stored straight into its
    // first pixel row, and a run of device rows with the same cells (the
    // wide bars of the start and stop patterns) is expanded once for all.
    auto sameCells = [&device](int a, int b) {
      const std::uint64_t *x = device.Row(a), *y = device.Row(b);
      for (int i = 0; i < device.wordsPerRow; ++i) {
        if (x[i] != y[i]) return false;
      }
      return true;
    };
    for (int k = 0; k < device.rowCount; ++k) {
      int last = k;
      while (last + 1 < device.rowCount && sameCells(k, last + 1)) ++last;
      const std::int64_t from = std::max(symbolTop, device.y0 + k * cellHeight);
      const std::int64_t to = std::min(symbolBottom, device.y0 + (last + 1) * cellHeight);
      const int first = k;
      k = last;
      if (from >= to) continue;
      ExpandRow(device.Row(first), device.cellsPerRow, device.x0, device.cellWidth, rows.width, line);
      std::uint8_t* const row = rows.top + from * rows.step;
      StoreRow(line, !colors.bar, rows.width, rows.rowBytes, row);
      if (device.cellWidth > 8) std::fill(line, line + lineWords, 0);  // runs are or-ed in
      CopyRows(rows, from + 1, to, row);
    }
  }
  DrawFrameLines(rows, frameStyle, colors.frame);
}

}  // namespace pdf417
