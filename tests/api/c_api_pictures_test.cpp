// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The same picture through every path: the C API's BMP, WMF and EMF against
// the exports' files for the same settings, its PNG as ImageMagick reads it,
// its SVG as librsvg draws it, and memory against file; a MicroPDF417
// symbol's SVG, WMF and EMF against its BMP.
#include "pdf417/pdf417.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "api/settings.h"
#include "output/output_records.h"
#include "support/decode.h"
#include "support/exports_emf.h"
#include "support/metafile_readers.h"
#include "support/symbol_reading.h"

namespace {

using pdf417::testing::GreyImage;
using pdf417::testing::ReadFileBytes;
using pdf417::testing::TempDir;
using Bytes = std::vector<std::uint8_t>;

// Little-endian fields of the BMP and the metafiles.
std::uint32_t U16(const std::uint8_t* at) { return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8; }
// Joins two 16-bit halves, the low one first: the bytes 78 56 34 12 give 0x12345678. Reading byte
// by byte needs no alignment and does not depend on the host's byte order.
std::uint32_t U32(const std::uint8_t* at) { return U16(at) | U16(at + 2) << 16; }

// Makes one shell word of a path. Nothing is special inside single quotes except the quote itself,
// which is written by closing the string, adding an escaped quote and opening it again: it's
// becomes 'it'\''s'.
std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char ch : text) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return quoted + "'";
}

// True when the shell reports status 0. The redirections attach to the end of the string, so pass
// a single command: in a pipeline they would silence only its last part.
bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// A PNM that ImageMagick wrote: P5 (grey) or P6 (RGB), eight bits.
struct Pnm {
  // The pixels are stored row by row without padding, width * height * channels bytes in all.
  int width = 0, height = 0, channels = 0;
  Bytes pixels;
};

std::optional<Pnm> ReadPnm(const std::string& path) {
  const Bytes bytes = ReadFileBytes(path);
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::string magic;
  Pnm image;
  int maximum = 0;
  in >> magic >> image.width >> image.height >> maximum;
  // Any other format leaves 0 channels and is refused below, as is an empty file, from which no
  // magic can be read.
  image.channels = magic == "P5" ? 1 : magic == "P6" ? 3 : 0;
  if (image.channels == 0 || maximum != 255) return std::nullopt;
  // One whitespace byte ends the header, and it is skipped by position because the first pixel may
  // itself have the value of a space or newline. For "P5\n2 2\n255\n" the stream stops at 10 and
  // the pixels start at 11.
  const std::size_t start = static_cast<std::size_t>(in.tellg()) + 1;
  const std::size_t count = static_cast<std::size_t>(image.width) * image.height * image.channels;
  // A truncated file is refused here, before the copy could run past the end of the bytes.
  if (bytes.size() < start + count) return std::nullopt;
  image.pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                      bytes.begin() + static_cast<std::ptrdiff_t>(start + count));
  return image;
}

// Any picture through ImageMagick, as eight-bit grey or RGB.
std::optional<Pnm> Convert(const std::string& input, const TempDir& dir, bool colour) {
  // A later conversion of the same kind overwrites this file, which is harmless because ReadPnm
  // returns the pixels in memory.
  const std::string out = dir.File(colour ? "read.ppm" : "read.pgm");
  // The ppm: and pgm: prefixes fix the output format, and the depth of 8 gives the maximum of 255
  // that ReadPnm insists on.
  const std::string command = std::string(PDF417_CONVERT) + " " + Quote(input) +
                              (colour ? " -depth 8 ppm:" : " -colorspace gray -depth 8 pgm:") + Quote(out);
  if (!Run(command)) return std::nullopt;
  return ReadPnm(out);
}

// The SVG drawn by librsvg at its natural size, one pixel a unit.
std::optional<Pnm> Rasterise(const std::string& svg, const TempDir& dir, bool colour) {
  // Goes through a PNG, so an SVG ends up in the same Pnm form as the other pictures and can be
  // compared with them directly.
  const std::string png = dir.File("rsvg.png");
  if (!Run(std::string(PDF417_RSVG_CONVERT) + " " + Quote(svg) + " -o " + Quote(png))) return std::nullopt;
  return Convert(png, dir, colour);
}

// Expects a one-channel picture, from Convert or Rasterise with colour false; an RGB one would
// have three bytes for each pixel of the stated size.
GreyImage Grey(const Pnm& image) { return {image.width, image.height, image.pixels}; }

// A linear congruential generator whose 32-bit state wraps by design. The byte is taken from bits
// 16 to 23, since the lowest bits of such a generator repeat after very few steps.
std::vector<std::uint8_t> Message(std::size_t length, std::uint32_t seed) {
  std::vector<std::uint8_t> bytes(length);
  for (std::size_t i = 0; i < length; ++i) {
    seed = seed * 1103515245u + 12345u;
    bytes[i] = static_cast<std::uint8_t>(seed >> 16);  // zero bytes among them
  }
  return bytes;
}

// One row of the table, which SetUp translates into option strings for the C API and ExportFile
// into arguments for the exports' setters. A new field has to be handled in both, or the two
// pictures will differ.
struct Settings {
  const char* name;
  int width, height;
  int t;  // the exports' error-correction parameter: level t + 1
  // Kept as text: the API receives it as written and the exports receive it through atof, so both
  // start from the same decimal.
  const char* xDimension;
  const char* ratio;
  bool compact;
  int minimumRows, columns;
  int orientation;  // 0 ... 3, as the exports number them
  int frame;
  // Bytes in the message. It also seeds the message's contents.
  std::size_t length;
};
// GoogleTest finds this by name and uses it to print the parameter; otherwise a failure would show
// the struct's raw bytes.
void PrintTo(const Settings& row, std::ostream* out) { *out << row.name; }

// Together the rows cover the four orientations, the three frame styles, error-correction levels 1
// to 6, both compact settings and an image with odd sides. The names become part of the test
// names, so they must be unique and use only letters, digits and underscores.
const Settings kSettings[] = {
    {"upright_defaults", 500, 300, 2, "0.07", "3", false, 10, 2, 0, 0, 24},
    {"rot90_compact_dashed", 300, 500, 1, "0.07", "3", true, 10, 4, 1, 1, 100},
    {"rot180_solid_thin", 600, 400, 4, "0.05", "3", false, 3, 6, 2, 2, 200},
    {"rot270_wide_modules", 700, 600, 3, "0.1", "2", false, 5, 3, 3, 0, 60},
    {"odd_size_dashed_level_1", 501, 301, 0, "0.07", "3", false, 10, 2, 0, 1, 12},
    {"twenty_columns_level_6", 1400, 300, 5, "0.07", "3", false, 3, 20, 0, 0, 500},
    {"compact_solid_fraction_ratio", 500, 400, 2, "0.08", "1.5", true, 10, 5, 0, 2, 80},
};

// unique_ptr calls this in place of delete, because the handle has to go back to the library that
// made it.
struct OptionsDeleter {
  void operator()(pdf417_options* o) const { pdf417_options_free(o); }
};
struct SymbolDeleter {
  void operator()(pdf417_symbol* s) const { pdf417_symbol_free(s); }
};

class SamePictureTest : public ::testing::TestWithParam<Settings> {
 protected:
  void SetUp() override {
    const Settings& c = GetParam();
    message_ = Message(c.length, static_cast<std::uint32_t>(c.length) * 31u + 7u);

    std::unique_ptr<pdf417_options, OptionsDeleter> options(pdf417_options_new());
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    const std::pair<const char*, std::string> settings[] = {
        {"size", size},
        {"ec-level", std::to_string(c.t + 1)},
        {"x-dimension", c.xDimension},
        {"ratio", c.ratio},
        {"compact", c.compact ? "true" : "false"},
        {"min-rows", std::to_string(c.minimumRows)},
        {"columns", std::to_string(c.columns)},
        {"orientation", std::to_string(90 * c.orientation)},
        {"frame", c.frame == 0 ? "none" : c.frame == 1 ? "dashed" : "solid"},
        {"quiet-zone", "0"},  // the exports centre the symbol and ask for no margin
        {"compaction", "byte"},
        {"svg-units", "px"},  // one unit a pixel at librsvg's 96 dpi, whatever the x-dimension
    };
    for (const auto& [name, value] : settings) {
      ASSERT_EQ(pdf417_options_set(options.get(), name, value.c_str()), PDF417_OK) << pdf417_last_error();
    }
    pdf417_symbol* symbol = nullptr;
    ASSERT_EQ(pdf417_encode(options.get(), message_.data(), message_.size(), &symbol), PDF417_OK)
        << pdf417_last_error();
    symbol_.reset(symbol);
  }

  // The exports' file for the same settings, at the same resolution.
  using SaveFunction = bool (*)(pdf417::SymbolRecords&, const pdf417::Colors&, std::int32_t, const char*);
  // Takes the save function as a parameter so that one body serves the three formats. The API
  // options in SetUp set no dpi, so their default has to agree with the 96 passed here for the
  // files to match.
  Bytes ExportFile(SaveFunction save, const char* extension) {
    const Settings& c = GetParam();
    pdf417::SymbolRecords records;
    pdf417::Colors colors;
    pdf417::SetDefault(records.settings, records.codewords, colors);
    EXPECT_TRUE(pdf417::SetMessageBytes(records.settings, message_));
    pdf417::SetSize(records.settings, c.width, c.height);
    pdf417::SetInfo1(records.settings, c.t, std::atof(c.xDimension), std::atof(c.ratio), c.compact ? 1 : 0);
    pdf417::SetInfo2(records.settings, c.minimumRows, c.columns, c.orientation, c.frame);
    const std::string path = dir_.File(std::string("export.") + extension);
    EXPECT_TRUE(save(records, colors, 96, path.c_str()));
    return ReadFileBytes(path);
  }

  // The API's file, checked against the same format in memory.
  Bytes ApiFile(const char* format) {
    const std::string path = dir_.File(std::string("api.") + format);
    EXPECT_EQ(pdf417_write_file(symbol_.get(), nullptr, path.c_str()), PDF417_OK) << pdf417_last_error();
    const Bytes memory = pdf417::testing::PictureBytes(symbol_.get(), format);
    const Bytes file = ReadFileBytes(path);
    EXPECT_EQ(file, memory) << format << ": memory and file differ";
    return file;
  }

  TempDir dir_;
  std::vector<std::uint8_t> message_;
  std::unique_ptr<pdf417_symbol, SymbolDeleter> symbol_;
};

TEST_P(SamePictureTest, BmpWmfAndEmfAreTheExportsFiles) {
  EXPECT_EQ(ApiFile("bmp"), ExportFile(pdf417::SaveAsBmp, "bmp"));
  EXPECT_EQ(ApiFile("wmf"), ExportFile(pdf417::SaveAsWmf, "wmf"));
  EXPECT_EQ(ApiFile("emf"), ExportFile(pdf417::testing::SaveExportsEmf, "emf"));
}

TEST_P(SamePictureTest, PngSvgAndPixelsShowTheBmpsPicture) {
  const auto bmp = pdf417::testing::ReadOneBitBmp(ApiFile("bmp"));
  ASSERT_TRUE(bmp);
  // Called for the files they leave in dir_, which the external programs open below; the returned
  // bytes are not needed.
  ApiFile("png");
  ApiFile("svg");

  const auto png = Convert(dir_.File("api.png"), dir_, false);
  ASSERT_TRUE(png) << "ImageMagick cannot read the PNG";
  EXPECT_EQ(Grey(*png).pixels, bmp->pixels);

  const auto svg = Rasterise(dir_.File("api.svg"), dir_, false);
  ASSERT_TRUE(svg) << "librsvg cannot draw the SVG";
  // The sizes are compared first because a flat list of pixels does not show its shape: 2 by 3 and
  // 3 by 2 have the same length.
  ASSERT_EQ(std::pair(svg->width, svg->height), std::pair(bmp->width, bmp->height));
  EXPECT_EQ(Grey(*svg).pixels, bmp->pixels);
  // Equal pixels show only that the formats agree with each other. Decoding also shows that the
  // shared picture is a readable symbol holding the message.
  const auto decoded = pdf417::testing::DecodePdf417(Grey(*svg));
  ASSERT_TRUE(decoded) << "zxing-cpp reads nothing from the SVG";
  EXPECT_EQ(*decoded, message_);

  unsigned char* pixels = nullptr;
  std::size_t size = 0;
  int rowBytes = 0;
  ASSERT_EQ(pdf417_write_pixels(symbol_.get(), &pixels, &size, &rowBytes), PDF417_OK);
  std::vector<std::uint8_t> grey;
  for (int y = 0; y < bmp->height; ++y) {
    // The shift binds tighter than the mask, and the mask tighter than the conditional. Pixel 3 is
    // byte 0 shifted right by 4, and a set bit gives 0, black. Stopping at the width leaves the
    // padding bits out.
    for (int x = 0; x < bmp->width; ++x) grey.push_back(pixels[y * rowBytes + x / 8] >> (7 - x % 8) & 1 ? 0 : 255);
  }
  pdf417_free(pixels);
  EXPECT_EQ(grey, bmp->pixels);
}

// Names each case after its table row instead of its index, so inserting a row does not rename the
// others.
INSTANTIATE_TEST_SUITE_P(CApi, SamePictureTest, ::testing::ValuesIn(kSettings),
                         [](const auto& row) { return std::string(row.param.name); });

// The colours that were set, in every format that keeps them: each pixel is
// the bar colour where the black-on-white picture is black, else the
// background.
TEST(CApiColours, EveryRasterKeepsBothColours) {
  TempDir dir;
  const std::string data = "colours";
  // A failed ASSERT in here leaves only the lambda and the test goes on, so the callers still
  // check that the picture could be read.
  auto write = [&](const char* bar, const char* background, const std::string& path) {
    std::unique_ptr<pdf417_options, OptionsDeleter> options(pdf417_options_new());
    pdf417_options_set(options.get(), "bar-color", bar);
    pdf417_options_set(options.get(), "background-color", background);
    pdf417_symbol* symbol = nullptr;
    ASSERT_EQ(pdf417_encode(options.get(), data.data(), data.size(), &symbol), PDF417_OK);
    EXPECT_EQ(pdf417_write_file(symbol, nullptr, path.c_str()), PDF417_OK);
    pdf417_symbol_free(symbol);
  };
  // This black and white picture serves as the mask: the same data with other colours must have
  // its bars in the same places.
  write("#000000", "#ffffff", dir.File("plain.bmp"));
  const auto plain = pdf417::testing::ReadOneBitBmp(ReadFileBytes(dir.File("plain.bmp")));
  ASSERT_TRUE(plain);
  const std::uint8_t bar[3] = {0x10, 0x20, 0x30}, background[3] = {0xF0, 0xE0, 0xD0};
  for (const char* extension : {"bmp", "png", "svg"}) {
    SCOPED_TRACE(extension);
    const std::string path = dir.File(std::string("colours.") + extension);
    write("#102030", "#F0E0D0", path);
    const auto image = std::string(extension) == "svg" ? Rasterise(path, dir, true) : Convert(path, dir, true);
    ASSERT_TRUE(image);
    // Besides checking the size, this keeps the index 3 * i below within the picture.
    ASSERT_EQ(image->pixels.size(), plain->pixels.size() * 3);
    // Counts the differing pixels, so a wrong colour gives one failure with a number and not one
    // for each pixel.
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < plain->pixels.size(); ++i) {
      const std::uint8_t* expected = plain->pixels[i] == 0 ? bar : background;
      wrong += !std::equal(expected, expected + 3, &image->pixels[3 * i]);
    }
    EXPECT_EQ(wrong, 0u);
  }
}

// A transparent background, read back with its alpha by ImageMagick (the PNG)
// and librsvg (the SVG): clear exactly where the opaque picture has the
// background, opaque bar colour elsewhere. The formats without transparency
// refuse it, from memory as well as to a file.
TEST(CApiColours, TransparentBackgroundInPngAndSvgOnly) {
  TempDir dir;
  std::unique_ptr<pdf417_options, OptionsDeleter> options(pdf417_options_new());
  ASSERT_EQ(pdf417_options_set(options.get(), "bar-color", "navy"), PDF417_OK);
  pdf417_symbol* made = nullptr;
  ASSERT_EQ(pdf417_encode(options.get(), "clear", 5, &made), PDF417_OK);
  std::unique_ptr<pdf417_symbol, SymbolDeleter> opaque(made);
  ASSERT_EQ(pdf417_write_file(opaque.get(), nullptr, dir.File("plain.bmp").c_str()), PDF417_OK);
  const auto plain = pdf417::testing::ReadOneBitBmp(ReadFileBytes(dir.File("plain.bmp")));
  ASSERT_TRUE(plain);

  ASSERT_EQ(pdf417_options_set(options.get(), "background-color", "transparent"), PDF417_OK);
  ASSERT_EQ(pdf417_encode(options.get(), "clear", 5, &made), PDF417_OK);
  std::unique_ptr<pdf417_symbol, SymbolDeleter> clear(made);
  for (const char* format : {"png", "svg"}) {
    SCOPED_TRACE(format);
    const std::string path = dir.File(std::string("clear.") + format);
    ASSERT_EQ(pdf417_write_file(clear.get(), nullptr, path.c_str()), PDF417_OK) << pdf417_last_error();
    std::string png = path;
    if (std::string(format) == "svg") {
      png = dir.File("svg.png");
      ASSERT_TRUE(::Run(std::string(PDF417_RSVG_CONVERT) + " " + Quote(path) + " -o " + Quote(png)));
    }
    const std::string rgba = dir.File("read.rgba");
    ASSERT_TRUE(::Run(std::string(PDF417_CONVERT) + " " + Quote(png) + " -depth 8 rgba:" + Quote(rgba)));
    const Bytes pixels = ReadFileBytes(rgba);
    ASSERT_EQ(pixels.size(), plain->pixels.size() * 4);
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < plain->pixels.size(); ++i) {
      const std::uint8_t* p = &pixels[4 * i];
      wrong += plain->pixels[i] == 0 ? !(p[0] == 0 && p[1] == 0 && p[2] == 0x80 && p[3] == 0xFF) : p[3] != 0;
    }
    EXPECT_EQ(wrong, 0u);
  }
  for (const char* format : {"bmp", "wmf", "emf"}) {
    unsigned char* data = nullptr;
    std::size_t size = 0;
    EXPECT_EQ(pdf417_write_memory(clear.get(), format, &data, &size), PDF417_ERROR_INVALID_VALUE) << format;
    EXPECT_EQ(data, nullptr);
    const std::string upper = format == std::string("bmp") ? "BMP" : format == std::string("wmf") ? "WMF" : "EMF";
    EXPECT_NE(std::string(pdf417_last_error()).find(upper + " has no transparency"), std::string::npos)
        << pdf417_last_error();
  }
}

// The metafiles fill with brushes of exactly the two colours (the frame's
// lines use a pen of their own): META_CREATEBRUSHINDIRECT and
// EMR_CREATEBRUSHINDIRECT records, read as the formats publish them; for
// MicroPDF417 as for PDF417.
TEST(CApiColours, MetafilesFillWithBothColours) {
  for (const char* micro : {"false", "true"}) {
    SCOPED_TRACE(std::string("micro ") + micro);
    std::unique_ptr<pdf417_options, OptionsDeleter> options(pdf417_options_new());
    ASSERT_EQ(pdf417_options_set(options.get(), "micro", micro), PDF417_OK);
    pdf417_options_set(options.get(), "bar-color", "#102030");
    pdf417_options_set(options.get(), "background-color", "#F0E0D0");
    pdf417_options_set(options.get(), "frame", "solid");
    pdf417_symbol* symbol = nullptr;
    ASSERT_EQ(pdf417_encode(options.get(), "metafile", 8, &symbol), PDF417_OK);
    const Bytes wmf = pdf417::testing::PictureBytes(symbol, "wmf"), emf = pdf417::testing::PictureBytes(symbol, "emf");
    pdf417_symbol_free(symbol);
    const std::set<std::uint32_t> expected = {pdf417::RgbColor(0x10, 0x20, 0x30), pdf417::RgbColor(0xF0, 0xE0, 0xD0)};

    std::set<std::uint32_t> wmfBrushes;
    for (std::size_t at = 22 + 18; at + 6 <= wmf.size();) {  // placeable header, META_HEADER
      const std::uint32_t words = U32(&wmf[at]);
      if (words < 3) break;
      if (U16(&wmf[at + 4]) == 0x02FC) wmfBrushes.insert(U32(&wmf[at + 8]));
      at += 2 * std::size_t{words};
    }
    EXPECT_EQ(wmfBrushes, expected);

    std::set<std::uint32_t> emfBrushes;
    for (std::size_t at = 0; at + 8 <= emf.size();) {
      const std::uint32_t type = U32(&emf[at]), size = U32(&emf[at + 4]);
      if (size < 8) break;
      if (type == 39) emfBrushes.insert(U32(&emf[at + 16]));
      at += size;
    }
    EXPECT_EQ(emfBrushes, expected);
  }
}

// A MicroPDF417 symbol in colours, in every orientation and frame: the SVG
// as librsvg draws it is the BMP's picture in exactly its two colours (the
// frame along the edge black, where the BMP gives it the bar colour), and
// the WMF and EMF as the exact readers draw them are its pixels (outside the
// frame's band for a reader that strokes lines). The readers that draw bars
// wider are left out: they are held only to what zxing-cpp reads, and it
// reads no MicroPDF417.
TEST(CApiMicroPictures, EveryFormatDrawsTheBmpsPixels) {
  struct Case {
    const char* orientation;
    const char* frame;
  };
  const Case cases[] = {{"0", "solid"}, {"90", "dashed"}, {"180", "none"}, {"270", "solid"}};
  const std::uint8_t bar[3] = {0x10, 0x20, 0x30}, background[3] = {0xF0, 0xE0, 0xD0}, black[3] = {0, 0, 0};
  const std::string message = "MicroPDF417 0123456789";
  TempDir dir;
  for (const Case& c : cases) {
    const std::string where = std::string(c.orientation) + " degrees, frame " + c.frame;
    std::unique_ptr<pdf417_options, OptionsDeleter> options(pdf417_options_new());
    const std::pair<const char*, const char*> settings[] = {
        {"micro", "true"},  {"columns", "3"},  // three columns have a centre row address pattern
        {"module-width", "2"}, {"row-height", "4"}, {"bar-color", "#102030"}, {"background-color", "#F0E0D0"},
        {"orientation", c.orientation}, {"frame", c.frame}, {"svg-units", "px"},
    };
    for (const auto& [name, value] : settings) {
      ASSERT_EQ(pdf417_options_set(options.get(), name, value), PDF417_OK) << name << ": " << pdf417_last_error();
    }
    pdf417_symbol* made = nullptr;
    ASSERT_EQ(pdf417_encode(options.get(), message.data(), message.size(), &made), PDF417_OK) << pdf417_last_error();
    std::unique_ptr<pdf417_symbol, SymbolDeleter> symbol(made);
    for (const char* format : {"bmp", "svg", "wmf", "emf"}) {
      const std::string path = dir.File(std::string("micro.") + format);
      ASSERT_EQ(pdf417_write_file(symbol.get(), nullptr, path.c_str()), PDF417_OK) << where << ": " << format;
    }
    const Bytes bmpFile = ReadFileBytes(dir.File("micro.bmp"));
    const auto bmp = pdf417::testing::ReadOneBitBmp(bmpFile);
    ASSERT_TRUE(bmp) << where;
    EXPECT_EQ(Bytes(bmpFile.begin() + 54, bmpFile.begin() + 62), (Bytes{0x30, 0x20, 0x10, 0, 0xD0, 0xE0, 0xF0, 0}))
        << where << ": the BMP's colour table";

    const auto svg = Rasterise(dir.File("micro.svg"), dir, true);
    ASSERT_TRUE(svg) << where << ": librsvg cannot draw the SVG";
    ASSERT_EQ(std::pair(svg->width, svg->height), std::pair(bmp->width, bmp->height)) << where;
    std::size_t wrong = 0;
    for (int y = 0; y < bmp->height; ++y) {
      for (int x = 0; x < bmp->width; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * bmp->width + x;
        const bool edge = x == 0 || y == 0 || x == bmp->width - 1 || y == bmp->height - 1;
        const std::uint8_t* expected = bmp->pixels[i] != 0 ? background : edge ? black : bar;
        wrong += !std::equal(expected, expected + 3, &svg->pixels[3 * i]);
      }
    }
    EXPECT_EQ(wrong, 0u) << where << ": SVG pixels not the BMP's";

    for (const auto& [extension, readers] : {std::pair{"wmf", &pdf417::testing::WmfReaders()},
                                             std::pair{"emf", &pdf417::testing::EmfReaders()}}) {
      for (const pdf417::testing::MetafileReader& reader : *readers) {
        const bool installed = std::none_of(reader.programs.begin(), reader.programs.end(),
                                            [](const std::string& program) { return program.empty(); });
        if (!installed || !reader.exact) continue;
        const std::string by = where + ", " + reader.name;
        GreyImage drawn;
        std::string errors;
        ASSERT_TRUE(reader.draw(dir.File(std::string("micro.") + extension), bmp->width, bmp->height, dir.path(),
                                drawn, errors))
            << by << ": " << errors;
        EXPECT_EQ(errors, "") << by;
        const int band = std::string(c.frame) != "none" && reader.strokesLines ? 2 : 0;
        EXPECT_EQ(pdf417::testing::DifferencesFrom(*bmp, drawn, band), "") << by;
      }
    }
  }
}

// The PNG's own chunks: one bit a pixel with a palette of the two colours
// (bar colour first, as in the BMP), and the resolution in pixels a metre.
TEST(CApiPng, HeaderPaletteAndResolution) {
  std::unique_ptr<pdf417_options, OptionsDeleter> options(pdf417_options_new());
  pdf417_options_set(options.get(), "dpi", "300");
  pdf417_options_set(options.get(), "bar-color", "#102030");
  pdf417_symbol* symbol = nullptr;
  ASSERT_EQ(pdf417_encode(options.get(), "dpi", 3, &symbol), PDF417_OK);
  unsigned char* data = nullptr;
  std::size_t size = 0;
  // The upper-case name is deliberate input: the format must be recognised in this spelling too.
  ASSERT_EQ(pdf417_write_memory(symbol, "PNG", &data, &size), PDF417_OK);
  const Bytes png(data, data + size);
  pdf417_free(data);
  ASSERT_EQ(pdf417_write_memory(symbol, "bmp", &data, &size), PDF417_OK);
  const Bytes bmp(data, data + size);
  pdf417_free(data);
  pdf417_symbol_free(symbol);

  // PNG stores its numbers with the high byte first, unlike the BMP and metafile fields that U16
  // and U32 read.
  auto u32 = [](const std::uint8_t* p) { return std::uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3]; };
  std::map<std::string, Bytes> chunks;
  // Skips the 8-byte signature, then steps over chunks, which have 12 bytes around their data:
  // length, type and checksum. IHDR with 13 bytes of data leads from 8 to 33. If a type occurs
  // more than once, the last one stays in the map.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = u32(&png[at]);
    chunks[std::string(png.begin() + at + 4, png.begin() + at + 8)] =
        Bytes(png.begin() + at + 8, png.begin() + at + 8 + length);
    at += 12 + length;
  }
  // Must be fatal: looking up a missing chunk in the map would create an empty one, and the
  // indexing below would read past its end.
  ASSERT_TRUE(chunks.count("IHDR") && chunks.count("PLTE") && chunks.count("pHYs") && chunks.count("IEND"));
  // The width and the height take the first 8 bytes of IHDR, so the bit depth is byte 8 and the
  // colour type byte 9.
  EXPECT_EQ(chunks["IHDR"][8], 1) << "bit depth";
  EXPECT_EQ(chunks["IHDR"][9], 3) << "colour type: palette";
  // Only the bar colour was set, so the second entry is the default white background.
  EXPECT_EQ(chunks["PLTE"], (Bytes{0x10, 0x20, 0x30, 0xFF, 0xFF, 0xFF}));
  // A metre is 1 / 0.0254 inches, so 300 dpi is 11811.02 pixels a metre, stored as a whole number.
  EXPECT_EQ(u32(&chunks["pHYs"][0]), 11811u);  // 300 dpi
  EXPECT_EQ(u32(&chunks["pHYs"][4]), 11811u);
  EXPECT_EQ(chunks["pHYs"][8], 1) << "unit: the metre";

  // With the resolution asked for, the BMP carries it too; its colour table
  // is bar colour, then background.
  EXPECT_EQ(U32(&bmp[38]), 11811u);
  EXPECT_EQ(U32(&bmp[42]), 11811u);
  // The colour table follows the 14-byte file header and the 40-byte info header. Its entries are
  // blue, green, red and a zero, so #102030 is stored as 30 20 10 00.
  EXPECT_EQ(Bytes(bmp.begin() + 54, bmp.begin() + 62), (Bytes{0x30, 0x20, 0x10, 0, 0xFF, 0xFF, 0xFF, 0}));
}

}  // namespace
