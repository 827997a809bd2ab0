// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "support/decode.h"

#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/little_endian.h"

namespace pdf417::testing {

// Turns BMP and PNG files into grey pixels, and grey pixels into what zxing-cpp reads from them.
// Both file readers fill the same GreyImage, one byte a pixel with no row padding, which
// DecodePdf417Symbol takes; DecodePdf417 keeps only the bytes of its result. A picture that cannot
// be read or decoded gives an empty optional. The file helpers and TempDir stand apart from this
// path and supply bytes and a place on disk.
std::optional<GreyImage> ReadOneBitBmp(const std::vector<std::uint8_t>& file) {
  // 62 bytes are the 14-byte file header, the 40-byte info header and two colour entries of 4
  // bytes.
  if (file.size() < 62 || file[0] != 'B' || file[1] != 'M') return std::nullopt;
  const std::uint8_t* info = file.data() + 14;
  const int width = GetI32(info + 4), height = GetI32(info + 8);
  // A top-down BMP stores a negative height, so it is refused here.
  if (GetU16(info + 14) != 1 || width <= 0 || height <= 0) return std::nullopt;
  // Rows are padded to 4 bytes: a width of 33 gives 64 / 32 * 4 = 8 bytes.
  const std::size_t stride = (static_cast<std::size_t>(width) + 31) / 32 * 4;
  const std::size_t offset = GetU32(file.data() + 10);
  if (file.size() < offset + stride * height) return std::nullopt;
  GreyImage image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height)};
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = file.data() + offset + (height - 1 - y) * stride;
    for (int x = 0; x < width; ++x) {
      // The leftmost pixel is the byte's high bit; the colour table itself is not consulted.
      image.pixels[static_cast<std::size_t>(y) * width + x] = (row[x / 8] >> (7 - x % 8) & 1) ? 255 : 0;
    }
  }
  return image;
}

std::optional<GreyImage> ReadPng(const std::vector<std::uint8_t>& file) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&png, file.data(), file.size()) == 0) return std::nullopt;
  png.format = PNG_FORMAT_GRAY;
  GreyImage image{static_cast<int>(png.width), static_cast<int>(png.height),
                  std::vector<std::uint8_t>(PNG_IMAGE_SIZE(png))};
  // A row stride of 0 means tightly packed rows, which matches the size PNG_IMAGE_SIZE gave the
  // buffer.
  if (png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr) == 0) {
    png_image_free(&png);
    return std::nullopt;
  }
  return image;
}

std::optional<std::vector<std::uint8_t>> DecodePdf417(const GreyImage& image) {
  auto symbol = DecodePdf417Symbol(image);
  if (!symbol) return std::nullopt;
  return std::move(symbol->bytes);
}

namespace {

// The reader's wide text in UTF-8 (code points, or UTF-16 pairs where
// wchar_t is 16 bits).
std::string Utf8(const std::wstring& wide) {
  std::string out;
  for (std::size_t i = 0; i < wide.size(); ++i) {
    auto c = static_cast<std::uint32_t>(wide[i]);
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size()) {
      // Joins a surrogate pair and steps past its second half: D83D DE00 gives 0x10000 + 0xF400 +
      // 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<std::uint32_t>(wide[++i]) - 0xDC00);
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      // The shift binds tighter than the OR: U+00E9 becomes C3 A9.
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace

std::optional<DecodedSymbol> DecodePdf417Symbol(const GreyImage& image) {
  constexpr int kQuiet = 16;
  const int width = image.width + 2 * kQuiet, height = image.height + 2 * kQuiet;
  // Starts all white, so the border left around the copied rows is the quiet zone: 200 x 60 pixels
  // become 232 x 92.
  std::vector<std::uint8_t> padded(static_cast<std::size_t>(width) * height, 255);
  for (int y = 0; y < image.height; ++y) {
    std::copy_n(image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width, image.width,
                padded.begin() + static_cast<std::ptrdiff_t>(y + kQuiet) * width + kQuiet);
  }
  ZXing::DecodeHints hints;
  hints.setFormats(ZXing::BarcodeFormat::PDF417);
  hints.setTryRotate(true);
  hints.setCharacterSet("ISO-8859-1");
  // The image view only borrows the padded pixels, so they must live through this call.
  const ZXing::Result result = ZXing::ReadBarcode({padded.data(), width, height, ZXing::ImageFormat::Lum}, hints);
  if (!result.isValid()) return std::nullopt;
  const auto& bytes = result.bytes();
  DecodedSymbol symbol;
  symbol.bytes.assign(bytes.begin(), bytes.end());
  const auto level = result.ecLevel();
  symbol.ecLevel.assign(level.begin(), level.end());
  symbol.sequenceIndex = result.sequenceIndex();
  symbol.sequenceSize = result.sequenceSize();
  symbol.sequenceId = result.sequenceId();
  symbol.text = Utf8(result.text());
  symbol.hasEci = result.hasECI();
  return symbol;
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Stream buffer iterators keep whitespace bytes; a file that cannot be opened yields an empty
  // vector.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  // The temporary stream closes at the end of this statement, so the file can be read back on
  // return.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "pdf417-test-XXXXXX").string();
  // mkdtemp overwrites the X's in place, hence the mutable string.
  path_ = mkdtemp(pattern.data());
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload reports failure without throwing a filesystem error out of the
  // destructor.
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace pdf417::testing
