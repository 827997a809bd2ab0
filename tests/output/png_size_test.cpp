// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// Our PNGs against libpng's at its defaults on the same rows: a symbol's
// picture must not come out more than a tenth larger than libpng makes it,
// whatever the module size, the turn or the quiet zone.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "pdf417/pdf417.h"

namespace pdf417 {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Carries the picture from ReadRows to WriteWithLibpng. The colours themselves travel beside it as
// raw bytes, and paletteSize counts entries of three bytes each, not bytes.
struct Image {
  png_uint_32 width = 0, height = 0;
  std::vector<Bytes> rows;  // palette indices, eight to a byte, as stored
  png_colorp palette = nullptr;
  int paletteSize = 0;
};

// The read position in a PNG held in memory. The file is borrowed and must stay alive while libpng
// reads; at is the offset of the next unread byte.
struct Reader {
  const Bytes* file;
  std::size_t at;
};

// libpng expects exactly length bytes from this callback and has no way to accept fewer. A request
// past the end therefore goes to png_error, which does not return but jumps to the setjmp in
// ReadRows, before memcpy could read beyond the vector.
void ReadFromMemory(png_structp png, png_bytep data, png_size_t length) {
  auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
  if (reader->at + length > reader->file->size()) png_error(png, "short file");
  std::memcpy(data, reader->file->data() + reader->at, length);
  reader->at += length;
}

void WriteToMemory(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// There is nothing to flush in a vector, but the function is still needed: given a null flush
// callback, libpng falls back to its own, which treats the io pointer as a FILE.
void Flush(png_structp) {}

// The stored rows of a one-bit palette PNG, untransformed; false on a bad file.
bool ReadRows(const Bytes& file, Image& image, Bytes& paletteBytes) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  Reader reader{&file, 0};
  // Errors libpng raises after this point, in the callback as well, come back here with a nonzero
  // value, so this is the one place that cleans up after a bad file.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &reader, ReadFromMemory);
  png_read_info(png, info);
  int depth = 0, type = 0;
  png_get_IHDR(png, info, &image.width, &image.height, &depth, &type, nullptr, nullptr, nullptr);
  // Raising the mismatch as a libpng error reuses the cleanup above instead of needing a second
  // one.
  if (depth != 1 || type != PNG_COLOR_TYPE_PALETTE) png_error(png, "not one-bit palette");
  png_colorp palette = nullptr;
  png_get_PLTE(png, info, &palette, &image.paletteSize);
  // The palette belongs to the info struct, so it is copied before that is destroyed. The pointer
  // steps by whole png_color entries: two colours give six bytes.
  paletteBytes.assign(reinterpret_cast<const std::uint8_t*>(palette),
                      reinterpret_cast<const std::uint8_t*>(palette + image.paletteSize));
  // No transformation has been requested, so a row stays packed, (width + 7) / 8 bytes at one bit
  // a pixel: 13 pixels take 2 bytes. The rows must keep their size from here on, as libpng writes
  // through pointers into them.
  image.rows.assign(image.height, Bytes(png_get_rowbytes(png, info)));
  std::vector<png_bytep> pointers;
  for (auto& row : image.rows) pointers.push_back(row.data());
  png_read_image(png, pointers.data());
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// The same rows written by libpng at its defaults (its filter choice, zlib's level).
Bytes WriteWithLibpng(Image& image, Bytes& paletteBytes) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // An error gives back an empty vector, which the test checks for before it compares sizes.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, WriteToMemory, Flush);
  png_set_IHDR(png, info, image.width, image.height, 1, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, reinterpret_cast<png_colorp>(paletteBytes.data()), image.paletteSize);
  // 3780 pixels a metre is 96 dpi, as 96 / 0.0254 is about 3779.5. The chunk adds 21 bytes to the
  // reference, which counts in the smallest pictures.
  png_set_pHYs(png, info, 3780, 3780, PNG_RESOLUTION_METER);
  png_write_info(png, info);
  for (auto& row : image.rows) png_write_row(png, row.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// One picture to measure. The message length is a number, while the other settings are text
// because pdf417_options_set takes them that way.
struct Shape {
  const char* name;
  int bytes;
  const char* moduleWidth;
  const char* rowHeight;
  const char* orientation;
  const char* quietZone;
};

// Returns an empty vector when encoding or writing fails; both handles are released on either
// path.
Bytes OurPng(const Shape& s) {
  Bytes message(static_cast<std::size_t>(s.bytes));
  // The step 73 is odd, so the bytes run through all 256 values before repeating: 11, 84, 157,
  // 230, then 303 wraps to 47.
  for (std::size_t i = 0; i < message.size(); ++i) message[i] = static_cast<std::uint8_t>(i * 73 + 11);
  pdf417_options* options = pdf417_options_new();
  pdf417_options_set(options, "module-width", s.moduleWidth);
  pdf417_options_set(options, "row-height", s.rowHeight);
  pdf417_options_set(options, "orientation", s.orientation);
  pdf417_options_set(options, "quiet-zone", s.quietZone);
  pdf417_symbol* symbol = nullptr;
  Bytes png;
  if (pdf417_encode(options, message.data(), message.size(), &symbol) == PDF417_OK) {
    unsigned char* data = nullptr;
    std::size_t size = 0;
    // The bytes are copied out here because the library's buffer is released just below.
    if (pdf417_write_memory(symbol, "png", &data, &size) == PDF417_OK) png.assign(data, data + size);
    pdf417_free(data);
  }
  pdf417_symbol_free(symbol);
  pdf417_options_free(options);
  return png;
}

// GoogleTest finds this by argument lookup and names the shape in its messages; otherwise it would
// dump the struct's raw bytes, pointers included.
void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.name; }

class PngSizeTest : public ::testing::TestWithParam<Shape> {};

TEST_P(PngSizeTest, NoMoreThanATenthAboveLibpng) {
  const Bytes ours = OurPng(GetParam());
  ASSERT_FALSE(ours.empty()) << pdf417_last_error();
  Image image;
  Bytes palette;
  ASSERT_TRUE(ReadRows(ours, image, palette)) << "libpng refuses our file";
  // The reference is made from the rows decoded from our own file, so both files hold the same
  // pixels and differ only in how they are encoded.
  const Bytes reference = WriteWithLibpng(image, palette);
  ASSERT_FALSE(reference.empty());
  // The limit is relative: a reference of 1000 bytes allows 1100, but one of 200 leaves only 20
  // bytes to spare, so the tiny shapes are sensitive to fixed chunk overhead.
  EXPECT_LE(static_cast<double>(ours.size()), 1.10 * static_cast<double>(reference.size()))
      << "ours " << ours.size() << " bytes, libpng " << reference.size() << " (" << image.width << " x "
      << image.height << ")";
}

// Thin and wide modules, short and tall rows, turned, with and without a
// quiet zone: the repeats deflate finds differ between each of them.
INSTANTIATE_TEST_SUITE_P(
    Shapes, PngSizeTest,
    ::testing::Values(Shape{"tiny_1px", 2, "1", "3", "0", "2"}, Shape{"tiny_20px", 2, "20", "60", "0", "2"},
                      Shape{"tiny_20px_wide_quiet", 2, "20", "60", "0", "100"},
                      Shape{"tiny_turned_1px", 2, "1", "3", "90", "2"},
                      Shape{"tiny_turned_20px", 2, "20", "60", "270", "0"},
                      Shape{"small_2px", 200, "2", "6", "0", "2"}, Shape{"small_3px_tall", 200, "3", "30", "0", "2"},
                      Shape{"small_7px", 200, "7", "21", "180", "2"}, Shape{"small_13px", 200, "13", "39", "0", "5"},
                      Shape{"small_turned_2px", 200, "2", "6", "90", "2"},
                      Shape{"small_turned_5px", 200, "5", "15", "270", "10"},
                      Shape{"small_1px_no_quiet", 200, "1", "1", "0", "0"},
                      Shape{"small_20px_wide_quiet", 200, "20", "60", "0", "50"},
                      Shape{"large_1px", 1000, "1", "3", "0", "2"}, Shape{"large_2px", 1000, "2", "6", "0", "2"},
                      Shape{"large_4px", 1000, "4", "12", "180", "0"}, Shape{"large_10px", 1000, "10", "30", "0", "2"},
                      Shape{"large_20px", 1000, "20", "60", "0", "2"},
                      Shape{"large_turned_1px", 1000, "1", "3", "90", "2"},
                      Shape{"large_turned_3px", 1000, "3", "9", "270", "2"},
                      Shape{"large_turned_20px", 1000, "20", "60", "90", "0"},
                      Shape{"longest_1px", 1106, "1", "2", "0", "0"}, Shape{"longest_6px", 1106, "6", "18", "0", "2"},
                      Shape{"longest_turned_8px", 1106, "8", "24", "90", "20"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace pdf417
