// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The chunks are written here, field by field; only the deflate stream comes
// from the library behind output/deflate.h. Every row goes out unfiltered:
// a symbol's rows repeat a row's height at a time, and deflate finds those
// repeats one row back by itself. The Up filter, which turns a repeated row
// into zeros, made the files of our pictures larger (up to twice, on much
// background), not smaller, so it is not used.
#include "output/png_file.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "output/deflate.h"

namespace pdf417 {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kFilterNone = 0;
// A scratch buffer this large or smaller stays with the thread for the next
// picture; a larger one is given back.
constexpr std::size_t kKeptScratch = std::size_t{1} << 20;

void PutBigU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
  out[at] = static_cast<std::uint8_t>(value >> 24);
  out[at + 1] = static_cast<std::uint8_t>(value >> 16);
  out[at + 2] = static_cast<std::uint8_t>(value >> 8);
  out[at + 3] = static_cast<std::uint8_t>(value);
}

// Opens a chunk: room for its length, then its type. Returns where it starts.
std::size_t BeginChunk(std::vector<std::uint8_t>& out, const char (&type)[5]) {
  const std::size_t at = out.size();
  out.resize(at + 4);
  out.insert(out.end(), type, type + 4);
  return at;
}

// Fills in the length and appends the CRC of type and data.
void EndChunk(std::vector<std::uint8_t>& out, std::size_t at) {
  const std::size_t length = out.size() - at - 8;
  PutBigU32(out, at, static_cast<std::uint32_t>(length));
  const std::uint32_t crc = Crc32(0, std::span(out).subspan(at + 4, length + 4));
  out.resize(out.size() + 4);
  PutBigU32(out, out.size() - 4, crc);
}

void AppendBigU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.resize(out.size() + 4);
  PutBigU32(out, out.size() - 4, value);
}

// The scanlines as deflate takes them: a filter byte, then the row's bytes.
void FilterRows(std::int32_t height, const std::uint8_t* rows, std::size_t rowBytes, std::size_t lineBytes,
                std::uint8_t* filtered) {
  for (std::int32_t y = 0; y < height; ++y, filtered += lineBytes + 1, rows += rowBytes) {
    filtered[0] = kFilterNone;
    std::memcpy(filtered + 1, rows, lineBytes);
  }
}

bool Encode(std::int32_t width, std::int32_t height, const std::uint8_t* rows, std::size_t rowBytes,
            const std::array<std::uint32_t, 2>& palette, std::int32_t dpi, std::vector<std::uint8_t>& out,
            int transparentEntry) {
  // The stored rows hold exactly the picture's bytes; padding beyond them is not ours to send.
  const std::size_t lineBytes = (static_cast<std::size_t>(width) + 7) / 8;
  if (static_cast<std::size_t>(height) > std::numeric_limits<std::size_t>::max() / (lineBytes + 1)) return false;
  const std::size_t scanlines = (lineBytes + 1) * static_cast<std::size_t>(height);
  thread_local std::vector<std::uint8_t> scratch;
  scratch.resize(scanlines);
  FilterRows(height, rows, rowBytes, lineBytes, scratch.data());
  // Rows are usually far apart in bytes from what deflate gives back: guess a tenth.
  out.reserve(64 + scanlines / 10);
  out.insert(out.end(), std::begin(kSignature), std::end(kSignature));

  std::size_t at = BeginChunk(out, "IHDR");
  AppendBigU32(out, static_cast<std::uint32_t>(width));
  AppendBigU32(out, static_cast<std::uint32_t>(height));
  // One bit a pixel, a palette, deflate, the adaptive filters, no interlace.
  out.insert(out.end(), {1, 3, 0, 0, 0});
  EndChunk(out, at);

  at = BeginChunk(out, "PLTE");
  for (const std::uint32_t color : palette) {
    out.insert(out.end(), {static_cast<std::uint8_t>(color & 0xFF), static_cast<std::uint8_t>(color >> 8 & 0xFF),
                           static_cast<std::uint8_t>(color >> 16 & 0xFF)});
  }
  EndChunk(out, at);

  if (transparentEntry >= 0) {
    // The palette's alpha up to the transparent entry; the entries after it stay opaque.
    at = BeginChunk(out, "tRNS");
    for (int entry = 0; entry <= transparentEntry; ++entry) out.push_back(entry == transparentEntry ? 0 : 255);
    EndChunk(out, at);
  }

  at = BeginChunk(out, "pHYs");
  const auto pixelsPerMetre = static_cast<std::uint32_t>(std::lround(dpi / 0.0254));
  AppendBigU32(out, pixelsPerMetre);
  AppendBigU32(out, pixelsPerMetre);
  out.push_back(1);  // the unit is the metre
  EndChunk(out, at);

  at = BeginChunk(out, "IDAT");
  const bool compressed = ZlibCompress(std::span(scratch.data(), scanlines), out);
  if (scratch.capacity() > kKeptScratch) std::vector<std::uint8_t>().swap(scratch);
  if (!compressed || out.size() - at - 8 > std::numeric_limits<std::int32_t>::max()) return false;
  EndChunk(out, at);

  EndChunk(out, BeginChunk(out, "IEND"));
  return true;
}

}  // namespace

bool EncodePng(std::int32_t width, std::int32_t height, std::span<const std::uint8_t> rows,
               std::size_t rowBytes, const std::array<std::uint32_t, 2>& palette, std::int32_t dpi,
               std::vector<std::uint8_t>& out, int transparentEntry) {
  out.clear();
  if (width <= 0 || height <= 0 || rowBytes < (static_cast<std::size_t>(width) + 7) / 8 ||
      rows.size() < rowBytes * static_cast<std::size_t>(height) || transparentEntry >= 2) {
    return false;
  }
  bool done = false;
  try {
    done = Encode(width, height, rows.data(), rowBytes, palette, dpi, out, transparentEntry);
  } catch (const std::bad_alloc&) {
    done = false;
  }
  if (!done) out.clear();
  return done;
}

}  // namespace pdf417
