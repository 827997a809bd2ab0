// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "api/settings.h"
#include "support/metafile_readers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

namespace pdf417::testing {
namespace {

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char ch : text) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return quoted + "'";
}

std::string Text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Runs a shell command; what it writes on standard error goes to `errors`.
bool Run(const std::string& command, const std::string& dir, std::string& errors) {
  const std::string errPath = dir + "/reader-stderr.txt";
  const int status = std::system((command + " >/dev/null 2>" + Quote(errPath)).c_str());
  errors += Text(ReadFileBytes(errPath));
  if (status != 0) errors += "[" + command + ": status " + std::to_string(status) + "]";
  return status == 0;
}

std::optional<GreyImage> ReadPgm(const std::string& path) {
  const auto bytes = ReadFileBytes(path);
  std::istringstream in(Text(bytes));
  std::string magic;
  GreyImage image;
  int maximum = 0;
  in >> magic >> image.width >> image.height >> maximum;
  if (magic != "P5" || maximum != 255 || image.width <= 0 || image.height <= 0) return std::nullopt;
  const std::size_t start = static_cast<std::size_t>(in.tellg()) + 1;  // one white-space byte
  const std::size_t count = static_cast<std::size_t>(image.width) * image.height;
  if (bytes.size() < start + count) return std::nullopt;
  image.pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                      bytes.begin() + static_cast<std::ptrdiff_t>(start + count));
  return image;
}

// The grey picture a reader left in `pgm`; a note in `errors` when there is none.
bool TakePgm(const std::string& pgm, GreyImage& image, std::string& errors) {
  auto read = ReadPgm(pgm);
  if (!read) {
    errors += "[unreadable grey picture]";
    return false;
  }
  image = std::move(*read);
  return true;
}

// Any picture ImageMagick reads, flattened on white, as eight-bit grey.
bool Grey(const std::string& input, const std::string& options, const std::string& dir,
          GreyImage& image, std::string& errors) {
  const std::string pgm = dir + "/reader.pgm";
  if (!Run(std::string(PDF417_CONVERT) + " " + options + " " + Quote(input) +
               " -background white -flatten -colorspace gray -depth 8 " + Quote(pgm),
           dir, errors)) {
    return false;
  }
  return TakePgm(pgm, image, errors);
}

// Rasterised without anti-aliasing, so that a pixel is painted when its centre
// is covered: libwmf maps the picture's units onto its pixels with a fraction
// of a pixel to spare, which would leave the corners of bars half covered.
bool SvgToGrey(const std::string& svg, const std::string& dir, GreyImage& image, std::string& errors) {
  const std::string text = Text(ReadFileBytes(svg));
  const std::string crisp = std::regex_replace(text, std::regex("<svg "), "<svg shape-rendering=\"crispEdges\" ",
                                               std::regex_constants::format_first_only);
  WriteFileBytes(svg, {crisp.begin(), crisp.end()});
  const std::string png = dir + "/reader.png";
  return Run(std::string(PDF417_RSVG_CONVERT) + " " + Quote(svg) + " -o " + Quote(png), dir, errors) &&
         Grey(png, "", dir, image, errors);
}

bool LibwmfSvg(const std::string& file, int, int, const std::string& dir, GreyImage& image,
               std::string& errors) {
  const std::string svg = dir + "/reader.svg";
  return Run(std::string(PDF417_WMF2SVG) + " -o " + Quote(svg) + " " + Quote(file), dir, errors) &&
         SvgToGrey(svg, dir, image, errors);
}

bool LibwmfGd(const std::string& file, int width, int height, const std::string& dir,
              GreyImage& image, std::string& errors) {
  // Left alone it draws at 72 units an inch; the limits make it one pixel a unit.
  const std::string png = dir + "/reader.png";
  std::string said;
  const bool ran = Run(std::string(PDF417_WMF2GD) + " --maxwidth=" + std::to_string(width) +
                           " --maxheight=" + std::to_string(height) + " --maxsize -t png -o " + Quote(png) +
                           " " + Quote(file),
                       dir, said);
  // It counts its progress on standard error ("42%" and three backspaces); that is no warning.
  errors += std::regex_replace(said, std::regex("[ 0-9]{2}%\b\b\b"), "");
  return ran && Grey(png, "", dir, image, errors);
}

bool ImageMagick(const std::string& file, int, int, const std::string& dir, GreyImage& image,
                 std::string& errors) {
  return Grey(file, "-density 96", dir, image, errors);
}

// emf2svg sizes the picture by the header's bounds as if their right and bottom
// edges were exclusive, one pixel short of the image; the drawing itself is
// unscaled, so the picture gets the image's size back before it is rasterised.
bool Emf2Svg(const std::string& file, int width, int height, const std::string& dir,
             GreyImage& image, std::string& errors) {
  const std::string svg = dir + "/reader.svg";
  if (!Run(std::string(PDF417_EMF2SVG) + " -i " + Quote(file) + " -o " + Quote(svg), dir, errors)) {
    return false;
  }
  const std::string text = Text(ReadFileBytes(svg));
  const std::regex size(R"(width="[0-9.]+" height="[0-9.]+")");
  const std::string sized = std::regex_replace(
      text, size, "width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) + "\"",
      std::regex_constants::format_first_only);
  WriteFileBytes(svg, {sized.begin(), sized.end()});
  return SvgToGrey(svg, dir, image, errors);
}

// A small Windows program that plays the file with PlayMetaFile or
// PlayEnhMetaFile into a bitmap of the given size, under Wine.
bool Gdi(const std::string& file, int width, int height, const std::string& dir, GreyImage& image,
         std::string& errors) {
  const std::string pgm = dir + "/reader.pgm";
  const std::string environment = std::string("WINEPREFIX=") + Quote(PDF417_WINE_PREFIX) +
                                  " WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' ";
  // The first run sets up the prefix and says so; that is no reader's warning.
  static const bool prepared = [&] {
    std::string ignored;
    return Run(environment + PDF417_WINE + " " + Quote(PDF417_METAFILE_PLAYER) + " || true", dir, ignored);
  }();
  (void)prepared;
  if (!Run(environment + PDF417_WINE + " " + Quote(PDF417_METAFILE_PLAYER) + " " + Quote("Z:" + file) +
               " " + Quote("Z:" + pgm) + " " + std::to_string(width) + " " + std::to_string(height),
           dir, errors)) {
    return false;
  }
  return TakePgm(pgm, image, errors);
}

}  // namespace

const std::vector<MetafileReader>& WmfReaders() {
  static const std::vector<MetafileReader> readers = {
      {"GDI PlayMetaFile under Wine", true, false, {PDF417_WINE, PDF417_METAFILE_PLAYER}, Gdi},
      {"libwmf wmf2svg, rsvg-convert", true, true,
       {PDF417_WMF2SVG, PDF417_RSVG_CONVERT, PDF417_CONVERT}, LibwmfSvg},
      // Both fill a polygon with its right and bottom edges included.
      {"libwmf wmf2gd", false, false, {PDF417_WMF2GD, PDF417_CONVERT}, LibwmfGd},
      {"ImageMagick", false, false, {PDF417_CONVERT}, ImageMagick},
  };
  return readers;
}

const std::vector<MetafileReader>& EmfReaders() {
  static const std::vector<MetafileReader> readers = {
      {"GDI PlayEnhMetaFile under Wine", true, false, {PDF417_WINE, PDF417_METAFILE_PLAYER}, Gdi},
      {"emf2svg-conv, rsvg-convert", true, true, {PDF417_EMF2SVG, PDF417_RSVG_CONVERT, PDF417_CONVERT},
       Emf2Svg},
  };
  return readers;
}

std::string DifferencesFrom(const GreyImage& expected, const GreyImage& actual, int border) {
  if (expected.width != actual.width || expected.height != actual.height) {
    return "size " + std::to_string(actual.width) + "x" + std::to_string(actual.height) + ", not " +
           std::to_string(expected.width) + "x" + std::to_string(expected.height);
  }
  int count = 0;
  std::string first;
  for (int y = border; y < expected.height - border; ++y) {
    for (int x = border; x < expected.width - border; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * expected.width + x;
      if ((expected.pixels[at] < 128) != (actual.pixels[at] < 128)) {
        if (count++ < 5) first += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
      }
    }
  }
  return count == 0 ? "" : std::to_string(count) + " pixels differ, first at" + first;
}

}  // namespace pdf417::testing

namespace pdf417::testing {

void ExpectReadersDrawTheBmp(const std::vector<MetafileReader>& readers, const char* extension,
                             SaveFunction save) {
  struct Case { const char* name; int orientation, frame; bool compact; };
  const Case cases[] = {
      {"upright", 0, 0, false},
      {"rot90 compact", 1, 0, true},
      {"rot180 dashed frame", 2, 1, false},
      {"rot270 solid frame", 3, 2, false},
      {"upright compact solid frame", 0, 2, true},
  };
  const char* message = "Metafile readers, 0123456789";
  const std::vector<std::uint8_t> expectedMessage(message, message + std::strlen(message));
  constexpr int kSize = 280;  // room for the row length in either direction
  TempDir dir;
  const std::string metafile = dir.File(std::string("symbol.") + extension), bmp = dir.File("symbol.bmp");
  int readersRun = 0;
  for (const MetafileReader& reader : readers) {
    bool installed = true;
    for (const std::string& program : reader.programs) installed = installed && !program.empty();
    if (!installed) continue;
    ++readersRun;
    for (const Case& c : cases) {
      const std::string where = std::string(reader.name) + ", " + c.name;
      SymbolRecords records;
      Colors unused, colors;
      SetDefault(records.settings, records.codewords, unused);
      SetMessage(records.settings, message);
      SetInfo1(records.settings, 2, 0.07, 3.0, c.compact ? 1 : 0);
      SetInfo2(records.settings, 10, 2, c.orientation, c.frame);
      SetSize(records.settings, kSize, kSize);
      ASSERT_TRUE(SaveAsBmp(records, colors, 96, bmp.c_str())) << where;
      ASSERT_TRUE(save(records, colors, 96, metafile.c_str())) << where;
      const auto expected = ReadOneBitBmp(ReadFileBytes(bmp));
      ASSERT_TRUE(expected) << where;

      GreyImage drawn;
      std::string errors;
      ASSERT_TRUE(reader.draw(metafile, kSize, kSize, dir.path(), drawn, errors)) << where << ": " << errors;
      EXPECT_EQ(errors, "") << where;
      EXPECT_EQ(drawn.width, kSize) << where;
      EXPECT_EQ(drawn.height, kSize) << where;
      if (reader.exact) {
        const int band = c.frame != 0 && reader.strokesLines ? 2 : 0;
        EXPECT_EQ(DifferencesFrom(*expected, drawn, band), "") << where;
      }
      EXPECT_EQ(DecodePdf417(drawn), expectedMessage) << where;
    }
  }
  if (readersRun == 0) GTEST_SKIP() << "no reader of ." << extension << " files is installed";
}

}  // namespace pdf417::testing
