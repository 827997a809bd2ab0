// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// Through libpng: as fast as libspng on our pictures and the same bytes, and
// on every system already.
#include "output/png_file.h"

#include <png.h>

#include <cmath>
#include <new>

namespace pdf417 {
namespace {

struct Sink {
  std::vector<std::uint8_t>* out;
};

void Write(png_structp png, png_bytep data, png_size_t size) {
  auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
  bool grown = true;
  try {
    sink->out->insert(sink->out->end(), data, data + size);
  } catch (const std::bad_alloc&) {
    grown = false;
  }
  // png_error leaves by longjmp, which must not cross the handler above.
  if (!grown) png_error(png, "out of memory");
}

void Flush(png_structp) {}

// Quiet: a failure is reported by the result.
void Warn(png_structp, png_const_charp) {}
[[noreturn]] void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

png_color PngColor(std::uint32_t color) {
  return {static_cast<png_byte>(color & 0xFF), static_cast<png_byte>(color >> 8 & 0xFF),
          static_cast<png_byte>(color >> 16 & 0xFF)};
}

// Everything libpng touches between setjmp and longjmp is plain data set up
// before, so that a jump skips no destructor.
bool Encode(png_structp png, png_infop info, std::int32_t width, std::int32_t height,
            const std::uint8_t* rows, std::size_t rowBytes, const png_color* palette,
            png_uint_32 pixelsPerMetre) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 1,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, 2);
  png_set_pHYs(png, info, pixelsPerMetre, pixelsPerMetre, PNG_RESOLUTION_METER);
  png_write_info(png, info);
  for (std::int32_t y = 0; y < height; ++y) {
    png_write_row(png, rows + static_cast<std::size_t>(y) * rowBytes);
  }
  png_write_end(png, info);
  return true;
}

}  // namespace

bool EncodePng(std::int32_t width, std::int32_t height, std::span<const std::uint8_t> rows,
               std::size_t rowBytes, const std::array<std::uint32_t, 2>& palette, std::int32_t dpi,
               std::vector<std::uint8_t>& out) {
  out.clear();
  if (width <= 0 || height <= 0 || rowBytes < (static_cast<std::size_t>(width) + 7) / 8 ||
      rows.size() < rowBytes * static_cast<std::size_t>(height)) {
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Warn);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  Sink sink{&out};
  png_set_write_fn(png, &sink, Write, Flush);
  const png_color colors[2] = {PngColor(palette[0]), PngColor(palette[1])};
  const auto pixelsPerMetre = static_cast<png_uint_32>(std::lround(dpi / 0.0254));
  const bool done = Encode(png, info, width, height, rows.data(), rowBytes, colors, pixelsPerMetre);
  png_destroy_write_struct(&png, &info);
  if (!done) out.clear();
  return done;
}

}  // namespace pdf417
