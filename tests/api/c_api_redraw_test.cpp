// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// One symbol drawn again at other picture options, against encoding afresh;
// its module grid against its pixels and the standard's row structure; its
// codewords through the Reed-Solomon check; the pixel bound; the details
// that grow.
#include "pdf417/pdf417.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "render/patterns.h"
#include "support/c_api_options.h"
#include "support/widths.h"

namespace {

using pdf417::testing::OptionsPtr;
using pdf417::testing::PicturePtr;
using pdf417::testing::SymbolPtr;
using Bytes = std::vector<std::uint8_t>;
using pdf417::testing::MakeOptions;
using pdf417::testing::Settings;

const std::string kMessage = "Redrawn at any size: 0123456789 and some text.";

SymbolPtr Encode(const Settings& settings, const std::string& message = kMessage) {
  OptionsPtr options = MakeOptions(settings);
  pdf417_symbol* symbol = nullptr;
  EXPECT_EQ(pdf417_encode(options.get(), message.data(), message.size(), &symbol), PDF417_OK)
      << pdf417_last_error();
  return SymbolPtr(symbol);
}

Bytes Memory(int code, unsigned char* data, std::size_t size) {
  EXPECT_EQ(code, PDF417_OK) << pdf417_last_error();
  Bytes bytes(data, data + (code == PDF417_OK ? size : 0));
  pdf417_free(data);
  return bytes;
}

Bytes SymbolBytes(const pdf417_symbol* symbol, const char* format) {
  unsigned char* data = nullptr;
  std::size_t size = 0;
  const int code = pdf417_write_memory(symbol, format, &data, &size);
  return Memory(code, data, size);
}

Bytes PictureBytes(const pdf417_picture* picture, const char* format) {
  unsigned char* data = nullptr;
  std::size_t size = 0;
  const int code = pdf417_picture_write_memory(picture, format, &data, &size);
  return Memory(code, data, size);
}

Bytes SymbolPixels(const pdf417_symbol* symbol, int& rowBytes) {
  unsigned char* data = nullptr;
  std::size_t size = 0;
  const int code = pdf417_write_pixels(symbol, &data, &size, &rowBytes);
  return Memory(code, data, size);
}

Bytes PicturePixels(const pdf417_picture* picture, int& rowBytes) {
  unsigned char* data = nullptr;
  std::size_t size = 0;
  const int code = pdf417_picture_write_pixels(picture, &data, &size, &rowBytes);
  return Memory(code, data, size);
}

// The symbol itself is fixed by its symbol options; the columns are set so
// that no picture option can change them (the automatic count reads the row
// height).
const Settings kSymbolOptions = {{"columns", "4"}, {"ec-level", "3"}};

struct RedrawCase {
  const char* name;
  Settings picture;
};

const RedrawCase kRedrawCases[] = {
    {"defaults", {}},
    {"module_widths", {{"module-width", "3"}, {"row-height", "5"}}},
    {"dpi_300", {{"dpi", "300"}}},
    {"dpi_and_x_dimension", {{"dpi", "600"}, {"x-dimension", "0.0254"}, {"ratio", "2.5"}}},
    {"explicit_size", {{"size", "700x300"}, {"module-width", "2"}}},
    {"quiet_zone_and_colours",
     {{"quiet-zone", "7"}, {"bar-color", "#102030"}, {"background-color", "#f0e0d0"}}},
    {"rot90_dashed", {{"orientation", "90"}, {"frame", "dashed"}, {"module-width", "2"}}},
    {"rot180_solid", {{"orientation", "180"}, {"frame", "solid"}, {"size", "500x400"}}},
    {"rot270_colours", {{"orientation", "270"}, {"bar-color", "#800000"}, {"dpi", "150"}}},
};

class RedrawTest : public ::testing::TestWithParam<RedrawCase> {};

// From a symbol made at the defaults: each picture equals what encoding with
// its options gives, in every format and as pixels.
TEST_P(RedrawTest, EqualsAFreshEncoding) {
  const RedrawCase& c = GetParam();
  SymbolPtr symbol = Encode(kSymbolOptions);
  Settings fresh = kSymbolOptions;
  fresh.insert(fresh.end(), c.picture.begin(), c.picture.end());
  SymbolPtr expected = Encode(fresh);
  OptionsPtr options = MakeOptions(c.picture);
  PicturePtr picture(pdf417_picture_new(symbol.get(), options.get()));
  ASSERT_NE(picture, nullptr) << pdf417_last_error();

  int width = 0, height = 0, expectedWidth = 0, expectedHeight = 0;
  ASSERT_EQ(pdf417_picture_size(picture.get(), &width, &height), PDF417_OK);
  pdf417_symbol_info(expected.get(), nullptr, nullptr, &expectedWidth, &expectedHeight);
  EXPECT_EQ(std::make_pair(width, height), std::make_pair(expectedWidth, expectedHeight));
  for (const char* format : {"bmp", "wmf", "emf", "png", "svg"}) {
    const Bytes redrawn = PictureBytes(picture.get(), format);
    EXPECT_FALSE(redrawn.empty()) << format;
    EXPECT_TRUE(redrawn == SymbolBytes(expected.get(), format)) << format;
  }
  int rowBytes = 0, expectedRowBytes = 0;
  EXPECT_TRUE(PicturePixels(picture.get(), rowBytes) == SymbolPixels(expected.get(), expectedRowBytes));
  EXPECT_EQ(rowBytes, expectedRowBytes);
}

INSTANTIATE_TEST_SUITE_P(CApi, RedrawTest, ::testing::ValuesIn(kRedrawCases),
                         [](const auto& row) { return std::string(row.param.name); });

// NULL takes the symbol's own options; a picture outlives its symbol; a
// symbol with automatic columns keeps them at another row height.
TEST(CApiPicture, OwnOptionsOutlivingTheSymbolAndKeptColumns) {
  SymbolPtr symbol = Encode({{"module-width", "2"}, {"row-height", "2"}, {"orientation", "90"}});
  const Bytes own = SymbolBytes(symbol.get(), "png");
  PicturePtr same(pdf417_picture_new(symbol.get(), nullptr));
  ASSERT_NE(same, nullptr) << pdf417_last_error();
  OptionsPtr tall = MakeOptions({{"module-width", "2"}, {"row-height", "20"}});
  PicturePtr taller(pdf417_picture_new(symbol.get(), tall.get()));
  ASSERT_NE(taller, nullptr) << pdf417_last_error();
  int columns = 0;
  pdf417_symbol_info(symbol.get(), nullptr, &columns, nullptr, nullptr);
  symbol.reset();

  EXPECT_TRUE(PictureBytes(same.get(), "png") == own);
  // A fresh encoding at the taller rows chooses other columns; the picture
  // keeps the symbol's: its width is the row of those columns, upright now.
  SymbolPtr fresh = Encode({{"module-width", "2"}, {"row-height", "20"}});
  int freshColumns = 0;
  pdf417_symbol_info(fresh.get(), nullptr, &freshColumns, nullptr, nullptr);
  EXPECT_NE(freshColumns, columns);
  int width = 0;
  pdf417_picture_size(taller.get(), &width, nullptr);
  EXPECT_EQ(width, 2 * (17 * columns + 69) + 2 * 2 * 2);
}

struct RefusedCase {
  const char* name;
  Settings picture;
  int code;
  const char* said;  // a part of the last error
};

const RefusedCase kRefusedCases[] = {
    {"image_too_small", {{"size", "60x20"}}, PDF417_ERROR_IMAGE_TOO_SMALL, "the image 60 x 20"},
    {"module_too_small", {{"x-dimension", "0.001"}}, PDF417_ERROR_MODULE_TOO_SMALL, "one pixel at least"},
    {"too_many_pixels", {{"max-pixels", "1000"}}, PDF417_ERROR_IMAGE_TOO_LARGE, "max-pixels (1,000)"},
    {"side_too_long", {{"dpi", "10000"}, {"x-dimension", "10"}, {"ratio", "0.1"}}, PDF417_ERROR_IMAGE_TOO_LARGE,
     "100,000 at most each way"},
};

class RefusedPictureTest : public ::testing::TestWithParam<RefusedCase> {};

// What encoding with the options refuses, pdf417_picture_new refuses alike.
TEST_P(RefusedPictureTest, AsEncodingRefusesIt) {
  const RefusedCase& c = GetParam();
  SymbolPtr symbol = Encode(kSymbolOptions);
  OptionsPtr options = MakeOptions(c.picture);
  EXPECT_EQ(pdf417_picture_new(symbol.get(), options.get()), nullptr);
  EXPECT_NE(std::string(pdf417_last_error()).find(c.said), std::string::npos) << pdf417_last_error();
  pdf417_symbol* none = nullptr;
  Settings settings = kSymbolOptions;
  settings.insert(settings.end(), c.picture.begin(), c.picture.end());
  OptionsPtr encoding = MakeOptions(settings);
  EXPECT_EQ(pdf417_encode(encoding.get(), kMessage.data(), kMessage.size(), &none), c.code);
  EXPECT_NE(std::string(pdf417_last_error()).find(c.said), std::string::npos) << pdf417_last_error();
  EXPECT_EQ(none, nullptr);
}

INSTANTIATE_TEST_SUITE_P(CApi, RefusedPictureTest, ::testing::ValuesIn(kRefusedCases),
                         [](const auto& row) { return std::string(row.param.name); });

// The bound is on width x height: the picture of exactly that many pixels is
// made, one pixel less refuses it.
TEST(CApiPicture, PixelBoundIsInclusive) {
  SymbolPtr symbol = Encode(kSymbolOptions);
  int width = 0, height = 0;
  pdf417_symbol_info(symbol.get(), nullptr, nullptr, &width, &height);
  const long long pixels = static_cast<long long>(width) * height;
  OptionsPtr exact = MakeOptions({{"max-pixels", std::to_string(pixels)}});
  EXPECT_NE(PicturePtr(pdf417_picture_new(symbol.get(), exact.get())), nullptr) << pdf417_last_error();
  OptionsPtr under = MakeOptions({{"max-pixels", std::to_string(pixels - 1)}});
  EXPECT_EQ(PicturePtr(pdf417_picture_new(symbol.get(), under.get())), nullptr);
  EXPECT_EQ(pdf417_options_set(under.get(), "max-pixels", "0"), PDF417_ERROR_INVALID_VALUE);
  EXPECT_EQ(pdf417_options_set(under.get(), "max-pixels", "10000000001"), PDF417_ERROR_INVALID_VALUE);
}

// An explicit size that holds the symbol and its quiet zone exactly is
// taken; a pixel less either way is refused.
TEST(CApiPicture, ExplicitSizeFitsToThePixel) {
  SymbolPtr symbol = Encode(kSymbolOptions);
  int width = 0, height = 0;
  pdf417_symbol_info(symbol.get(), nullptr, nullptr, &width, &height);
  const std::pair<int, int> sizes[] = {{width, height}, {width - 1, height}, {width, height - 1}};
  for (const auto& [w, h] : sizes) {
    OptionsPtr options = MakeOptions({{"size", std::to_string(w) + "x" + std::to_string(h)}});
    PicturePtr picture(pdf417_picture_new(symbol.get(), options.get()));
    EXPECT_EQ(picture != nullptr, w == width && h == height) << w << " x " << h << ": " << pdf417_last_error();
  }
}

// --- The module grid and the codewords ---

struct Grid {
  Bytes bits;
  int rows = 0, width = 0, rowBytes = 0;
  bool At(int row, int module) const {
    return (bits[static_cast<std::size_t>(row) * rowBytes + module / 8] >> (7 - module % 8) & 1) != 0;
  }
};

Grid Modules(const pdf417_symbol* symbol) {
  Grid grid;
  unsigned char* bits = nullptr;
  std::size_t size = 0;
  const int code = pdf417_symbol_modules(symbol, &bits, &size, &grid.rows, &grid.width, &grid.rowBytes);
  grid.bits = Memory(code, bits, size);
  EXPECT_EQ(size, static_cast<std::size_t>(grid.rows) * grid.rowBytes);
  EXPECT_EQ(grid.rowBytes, (grid.width + 7) / 8);
  return grid;
}

std::vector<int> Codewords(const pdf417_symbol* symbol) {
  unsigned short* codewords = nullptr;
  std::size_t count = 0;
  EXPECT_EQ(pdf417_symbol_codewords(symbol, &codewords, &count), PDF417_OK) << pdf417_last_error();
  std::vector<int> values(codewords, codewords + count);
  pdf417_free(codewords);
  return values;
}

struct ModulesCase {
  const char* name;
  Settings options;
  int extraColumns;  // picture columns past the grid's width: the compact form's trailing space
};

const ModulesCase kModulesCases[] = {
    {"full", {{"columns", "3"}}, 0},
    {"compact", {{"columns", "2"}, {"compact", "true"}}, 1},
    {"turned_full", {{"columns", "5"}, {"orientation", "270"}, {"ec-level", "5"}}, 0},
    {"turned_compact", {{"compact", "true"}, {"orientation", "90"}, {"min-rows", "10"}}, 1},
};

class SymbolModulesTest : public ::testing::TestWithParam<ModulesCase> {};

// The grid is the upright picture at one pixel a module and no quiet zone,
// whatever the symbol's own orientation.
TEST_P(SymbolModulesTest, AreTheOnePixelPicture) {
  const ModulesCase& c = GetParam();
  SymbolPtr symbol = Encode(c.options);
  const Grid grid = Modules(symbol.get());
  pdf417_details details{};
  ASSERT_EQ(pdf417_symbol_details_sized(symbol.get(), &details, sizeof details), PDF417_OK);
  EXPECT_EQ(grid.rows, details.rows);
  EXPECT_EQ(grid.width, 17 * details.columns + (details.compact ? 35 : 69));
  EXPECT_EQ(grid.width, details.row_modules);

  OptionsPtr onePixel = MakeOptions({{"module-width", "1"}, {"row-height", "1"}, {"quiet-zone", "0"}});
  PicturePtr picture(pdf417_picture_new(symbol.get(), onePixel.get()));
  ASSERT_NE(picture, nullptr) << pdf417_last_error();
  int width = 0, height = 0, rowBytes = 0;
  pdf417_picture_size(picture.get(), &width, &height);
  ASSERT_EQ(width, grid.width + c.extraColumns);
  ASSERT_EQ(height, grid.rows);
  const Bytes pixels = PicturePixels(picture.get(), rowBytes);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool pixel = (pixels[static_cast<std::size_t>(y) * rowBytes + x / 8] >> (7 - x % 8) & 1) != 0;
      ASSERT_EQ(pixel, x < grid.width && grid.At(y, x)) << "row " << y << ", module " << x;
    }
  }
  for (int y = 0; y < grid.rows; ++y) {
    for (int x = grid.width; x < 8 * grid.rowBytes; ++x) ASSERT_FALSE(grid.At(y, x)) << "padding of row " << y;
  }
}

INSTANTIATE_TEST_SUITE_P(CApi, SymbolModulesTest, ::testing::ValuesIn(kModulesCases),
                         [](const auto& row) { return std::string(row.param.name); });

// The element widths of the 17 modules of a grid row from `at`.
std::string WidthsAt(const Grid& grid, int row, int at, int modules = 17) {
  std::uint32_t pattern = 0;
  for (int m = 0; m < modules; ++m) pattern = pattern << 1 | (grid.At(row, at + m) ? 1u : 0u);
  return pdf417::testing::WidthsOf(pattern, modules);
}

// The value of a symbol character of the row's cluster; -1 for none.
int ValueAt(const Grid& grid, int row, int at) {
  static const auto inverse = [] {
    std::array<std::map<std::uint32_t, int>, 3> maps;
    for (int k = 0; k < 3; ++k) {
      for (int v = 0; v < 929; ++v) maps[k][pdf417::kClusterPatterns[k][v]] = v;
    }
    return maps;
  }();
  std::uint32_t pattern = 0;
  for (int m = 0; m < 17; ++m) pattern = pattern << 1 | (grid.At(row, at + m) ? 1u : 0u);
  const auto found = inverse[row % 3].find(pattern);
  return found == inverse[row % 3].end() ? -1 : found->second;
}

// The row indicators' values (ISO/IEC 15438, 5.3.1): the rows, the level and
// the columns, each in one cluster's turn.
int Indicator(int row, bool left, int rows, int columns, int ecLevel) {
  const int base = 30 * (row / 3);
  const int r = (rows - 1) / 3, e = 3 * ecLevel + (rows - 1) % 3, c = columns - 1;
  const int k = row % 3;
  if (left) return base + (k == 0 ? r : k == 1 ? e : c);
  return base + (k == 0 ? c : k == 1 ? r : e);
}

struct ReadBackCase {
  const char* name;
  Settings options;
  std::string message;
};

const ReadBackCase kReadBackCases[] = {
    {"full_level_2", {{"ec-level", "2"}, {"columns", "3"}}, "PDF417 read back from its modules"},
    {"compact_level_4", {{"ec-level", "4"}, {"compact", "true"}, {"columns", "6"}}, std::string(150, '7')},
    {"auto_level_bytes", {{"orientation", "180"}}, std::string("\x01\x02\xff\x80 bytes", 10)},
};

class ReadBackTest : public ::testing::TestWithParam<ReadBackCase> {};

// Each row of modules is the start pattern, the left indicator, the
// codewords of the row in their cluster, the right indicator and the stop
// pattern (or the terminator bar): read back, they are pdf417_symbol_codewords.
TEST_P(ReadBackTest, ModulesCarryTheCodewords) {
  const ReadBackCase& c = GetParam();
  SymbolPtr symbol = Encode(c.options, c.message);
  const Grid grid = Modules(symbol.get());
  const std::vector<int> codewords = Codewords(symbol.get());
  pdf417_details d{};
  ASSERT_EQ(pdf417_symbol_details_sized(symbol.get(), &d, sizeof d), PDF417_OK);
  ASSERT_EQ(codewords.size(), static_cast<std::size_t>(d.rows) * d.columns);
  // The length descriptor counts every codeword but the error correction's.
  EXPECT_EQ(codewords[0], d.data_codewords + d.pad_codewords) << "the length descriptor";
  EXPECT_EQ(codewords[0], static_cast<int>(codewords.size()) - d.ec_codewords);
  for (int row = 0; row < d.rows; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(WidthsAt(grid, row, 0), "81111113");
    // The cluster of every character: (E1 - E3 + E5 - E7 + 9) mod 9 of its bar widths.
    for (int ch = 1; ch < d.columns + 2 && (ch <= d.columns || !d.compact); ++ch) {
      const std::string w = WidthsAt(grid, row, 17 * ch);
      ASSERT_EQ(w.size(), 8u) << "character " << ch;
      EXPECT_EQ(((w[0] - w[2] + w[4] - w[6]) % 9 + 9) % 9, 3 * (row % 3)) << "character " << ch;
    }
    EXPECT_EQ(ValueAt(grid, row, 17), Indicator(row, true, d.rows, d.columns, d.ec_level));
    for (int col = 0; col < d.columns; ++col) {
      EXPECT_EQ(ValueAt(grid, row, 34 + 17 * col), codewords[static_cast<std::size_t>(row) * d.columns + col])
          << "column " << col;
    }
    const int end = 34 + 17 * d.columns;
    if (d.compact) {
      EXPECT_EQ(WidthsAt(grid, row, end, 1), "1") << "the terminator bar";
    } else {
      EXPECT_EQ(ValueAt(grid, row, end), Indicator(row, false, d.rows, d.columns, d.ec_level));
      EXPECT_EQ(WidthsAt(grid, row, end + 17, 18), "711311121");
    }
  }
}

// The codewords as a polynomial, the first the highest power, vanish at the
// generator's roots 3^1 ... 3^(2^(level+1)) over GF(929): the syndromes of a
// word without errors.
TEST_P(ReadBackTest, CodewordsHaveNoSyndrome) {
  const ReadBackCase& c = GetParam();
  SymbolPtr symbol = Encode(c.options, c.message);
  const std::vector<int> codewords = Codewords(symbol.get());
  pdf417_details d{};
  pdf417_symbol_details_sized(symbol.get(), &d, sizeof d);
  ASSERT_EQ(d.ec_codewords, 2 << d.ec_level);
  long root = 1;
  for (int j = 1; j <= d.ec_codewords; ++j) {
    root = root * 3 % 929;
    long value = 0;
    for (const int cw : codewords) value = (value * root + cw) % 929;
    EXPECT_EQ(value, 0) << "syndrome " << j;
  }
  // And a changed codeword shows.
  std::vector<int> changed = codewords;
  changed[1] = (changed[1] + 1) % 929;
  long value = 0;
  for (const int cw : changed) value = (value * 3 + cw) % 929;
  EXPECT_NE(value, 0);
}

INSTANTIATE_TEST_SUITE_P(CApi, ReadBackTest, ::testing::ValuesIn(kReadBackCases),
                         [](const auto& row) { return std::string(row.param.name); });

// --- Details that grow ---

// The first call fills the first struct's fields only; the sized one every
// field its size has room for, and a size below the first struct's is refused.
TEST(CApiDetails, TheFirstCallLeavesTheNewFieldsAlone) {
  SymbolPtr symbol = Encode({});
  pdf417_details first;
  std::memset(&first, 0x5a, sizeof first);
  ASSERT_EQ(pdf417_symbol_details(symbol.get(), &first), PDF417_OK);
  pdf417_details untouched;
  std::memset(&untouched, 0x5a, sizeof untouched);
  EXPECT_EQ(first.recommended_ec_level, untouched.recommended_ec_level);
  EXPECT_EQ(first.compact, untouched.compact);

  pdf417_details sized{};
  ASSERT_EQ(pdf417_symbol_details_sized(symbol.get(), &sized, sizeof sized), PDF417_OK);
  EXPECT_EQ(std::memcmp(&sized, &first, offsetof(pdf417_details, recommended_ec_level)), 0);
  EXPECT_EQ(sized.compact, 0);
  EXPECT_EQ(pdf417_symbol_details_sized(symbol.get(), &sized, offsetof(pdf417_details, macro_count)),
            PDF417_ERROR_INVALID_ARGUMENT);
}

// The standard's recommended levels by data codewords (no length
// descriptor): 2 up to 40, 3 up to 160, 4 up to 320, 5 beyond. Upper-case
// letters take half a codeword each.
TEST(CApiDetails, RecommendedLevelAtItsBoundaries) {
  const std::pair<int, int> cases[] = {{80, 2}, {82, 3}, {320, 3}, {322, 4}, {640, 4}, {642, 5}};
  for (const auto& [letters, level] : cases) {
    SymbolPtr symbol = Encode({{"ec-level", "0"}}, std::string(static_cast<std::size_t>(letters), 'A'));
    pdf417_details d{};
    ASSERT_EQ(pdf417_symbol_details_sized(symbol.get(), &d, sizeof d), PDF417_OK);
    EXPECT_EQ(d.data_codewords, letters / 2 + 1) << letters;
    EXPECT_EQ(d.recommended_ec_level, level) << letters << " letters";
    EXPECT_EQ(d.ec_level, 0);
  }
}

// A read function's most negative result is a refusal like any other
// negative one, its value in the message.
TEST(CApiStream, MostNegativeReadResultIsAnError) {
  OptionsPtr options = MakeOptions({{"macro-segment-count", "false"}});
  auto read = [](void*, unsigned char*, std::size_t) -> long { return LONG_MIN; };
  auto take = [](void*, const pdf417_symbol*, int, int, const unsigned char*, std::size_t) { return 0; };
  EXPECT_EQ(pdf417_sequence_stream(options.get(), read, nullptr, nullptr, take, nullptr),
            PDF417_ERROR_INVALID_ARGUMENT);
  const std::string expected = "returned " + std::string(LONG_MIN == LLONG_MIN ? "-9,223,372,036,854,775,808"
                                                                                : "-2,147,483,648");
  EXPECT_NE(std::string(pdf417_last_error()).find(expected), std::string::npos) << pdf417_last_error();
}

}  // namespace
