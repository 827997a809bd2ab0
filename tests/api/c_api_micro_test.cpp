// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// MicroPDF417 through the C API: the pixels are zint's modules in every
// raster format, the other formats are written, and the options that do not
// apply are refused by name.
#include <gtest/gtest.h>
#include <pdf417/pdf417.h>

#include <memory>
#include <string>
#include <vector>

#include "support/c_api_options.h"
#include "support/decode.h"
#include "support/symbol_reading.h"
#include "support/tool_process.h"
#include "support/zint_rows.h"

namespace {

using pdf417::testing::OptionsPtr;
using pdf417::testing::SymbolPtr;
using pdf417::testing::PictureBytes;
using pdf417::testing::Settings;
using pdf417::testing::SymbolRows;
using pdf417::testing::ZintRows;

// Adds the micro option to the test's own settings. The one test that needs a full-size sequence
// builds its options directly instead.
OptionsPtr MakeOptions(const Settings& settings) { return pdf417::testing::MakeOptions(settings, {{"micro", "true"}}); }

// A grey picture, `module` pixels a module and `rowHeight` a row, inside a
// quiet zone of `quiet` modules, as rows of modules.
std::vector<std::string> ModuleRows(const pdf417::testing::GreyImage& image, int module, int rowHeight, int quiet) {
  std::vector<std::string> rows;
  // Reads one pixel for each module, its top left one. With 2 pixels a module, 4 a row and a quiet
  // zone of 1, sampling starts at pixel 2 and goes on at x = 2, 4, 6 and y = 2, 6, 10. A last row
  // that is not complete above the lower quiet zone is left out.
  for (int y = quiet * module; y + rowHeight <= image.height - quiet * module; y += rowHeight) {
    std::string line;
    for (int x = quiet * module; x < image.width - quiet * module; x += module) {
      line += image.pixels[static_cast<std::size_t>(y * image.width + x)] < 128 ? '1' : '0';
    }
    rows.push_back(line);
  }
  return rows;
}

TEST(CApiMicro, TheSmallestSymbolIsZintsModulesInEveryFormat) {
  const std::string message = "ABC-123";
  // Module width and row height differ, so a mix-up of the two would show in the image size and in
  // the sampled rows.
  const OptionsPtr options = MakeOptions({{"module-width", "2"}, {"row-height", "4"}});
  pdf417_symbol* raw = nullptr;
  ASSERT_EQ(pdf417_encode(options.get(), message.data(), message.size(), &raw), PDF417_OK) << pdf417_last_error();
  const SymbolPtr symbol(raw);

  pdf417_details details{};
  ASSERT_EQ(pdf417_symbol_details_sized(symbol.get(), &details, sizeof details), PDF417_OK);
  EXPECT_EQ(details.micro, 1);
  EXPECT_EQ(details.quiet_zone, 1);  // the standard's least for MicroPDF417
  // Each cell of the symbol is counted once, as error correction, data or padding. Row address
  // patterns are not codewords and stay out of the sum.
  EXPECT_EQ(details.ec_codewords + details.data_codewords + details.pad_codewords, details.rows * details.columns);
  // The smallest size for the data: zint agrees at its column count.
  const std::vector<std::string> zint = ZintRows(BARCODE_MICROPDF417, message, details.columns);
  // Has to stop the test on a mismatch, because the next check reads the first of zint's rows.
  ASSERT_EQ(static_cast<int>(zint.size()), details.rows);
  // One quiet module on either side, at 2 pixels a module: a one-column row of 38 modules gives 2
  // x 40 = 80 pixels.
  EXPECT_EQ(details.image_width, 2 * (static_cast<int>(zint[0].size()) + 2));
  // The quiet zone is measured in modules, not rows, so it adds 2 pixels above and 2 below
  // whatever the row height: 11 rows give 44 + 4 = 48.
  EXPECT_EQ(details.image_height, 4 * details.rows + 2 * 2);

  const auto bmp = pdf417::testing::ReadOneBitBmp(PictureBytes(symbol.get(), "bmp"));
  ASSERT_TRUE(bmp);
  EXPECT_EQ(ModuleRows(*bmp, 2, 4, 1), zint);
  const auto png = pdf417::testing::ReadPng(PictureBytes(symbol.get(), "png"));
  ASSERT_TRUE(png);
  // Compares whole images, so this also covers the quiet zone and the pixels that the sampling
  // above skips.
  EXPECT_EQ(png->pixels, bmp->pixels);
  for (const char* format : {"svg", "wmf", "emf"}) EXPECT_FALSE(PictureBytes(symbol.get(), format).empty()) << format;
}

TEST(CApiMicro, OrientationsTurnTheSameModules) {
  const std::string message = "0123456789";
  const std::vector<std::string> zint = ZintRows(BARCODE_MICROPDF417, message, 2);
  for (const char* degrees : {"90", "180", "270"}) {
    SCOPED_TRACE(degrees);
    // With one pixel a module, one a row and no quiet zone, pixel coordinates are module
    // coordinates, and the formulas below need no scaling.
    const OptionsPtr options = MakeOptions({{"columns", "2"}, {"module-width", "1"}, {"row-height", "1"},
                                            {"quiet-zone", "0"}, {"orientation", degrees}});
    pdf417_symbol* raw = nullptr;
    ASSERT_EQ(pdf417_encode(options.get(), message.data(), message.size(), &raw), PDF417_OK);
    const SymbolPtr symbol(raw);
    const auto bmp = pdf417::testing::ReadOneBitBmp(PictureBytes(symbol.get(), "bmp"));
    ASSERT_TRUE(bmp);
    const int w = bmp->width, h = bmp->height;
    std::vector<std::string> upright(zint.size(), std::string(zint[0].size(), '0'));
    for (int r = 0; r < static_cast<int>(zint.size()); ++r) {
      for (int m = 0; m < static_cast<int>(zint[0].size()); ++m) {
        // Counter-clockwise: 90 puts the top row at the left, read bottom up.
        int x = m, y = r;
        // Width and height are those of the turned image. A two-column row has 55 modules, so at
        // 90 degrees the image is 55 high: row r becomes column r, with module 0 at y = 54 and
        // module 54 at y = 0.
        if (std::string(degrees) == "90") x = r, y = h - 1 - m;
        if (std::string(degrees) == "180") x = w - 1 - m, y = h - 1 - r;
        // The mirror case of 90 degrees: the top row becomes the rightmost column and is read from
        // the top down.
        if (std::string(degrees) == "270") x = w - 1 - r, y = m;
        upright[static_cast<std::size_t>(r)][static_cast<std::size_t>(m)] =
            bmp->pixels[static_cast<std::size_t>(y * w + x)] < 128 ? '1' : '0';
      }
    }
    EXPECT_EQ(upright, zint);
  }
}

TEST(CApiMicro, RefusesWhatDoesNotApply) {
  struct Case {
    const char* name;
    const char* value;
    const char* said;  // in the error's text
  };
  const Case cases[] = {
      {"compact", "true", "compact"},     {"min-rows", "5", "min-rows"}, {"ec-level", "3", "ec-level"},
      {"columns", "5", "1 to 4"},         {"rows", "9", "8, 11, 14"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Setting the option succeeds and the encoder refuses it, since these values are valid for
    // full-size PDF417. In the columns case the option is given twice, and the later 5 has to win
    // over the 2.
    const OptionsPtr options = MakeOptions({{"columns", "2"}, {c.name, c.value}});
    pdf417_symbol* raw = nullptr;
    EXPECT_EQ(pdf417_encode(options.get(), "AB", 2, &raw), PDF417_ERROR_INVALID_VALUE);
    EXPECT_EQ(raw, nullptr);
    EXPECT_NE(std::string(pdf417_last_error()).find(c.said), std::string::npos) << pdf417_last_error();
  }
}

TEST(CApiMicro, RowsPickTheSizeAndTheLargestDataFits) {
  struct Case {
    const char* columns;
    const char* rows;
    std::string data;
    int result;
  };
  // The 4 x 44 symbol has 176 codewords, 126 of them for data. 366 digits are 8 groups of 44 at 15
  // codewords, then 14 digits in 5, which with the latch makes 126. One digit more needs 6 for the
  // last group, 127 in all, and no MicroPDF417 size is larger.
  const Case cases[] = {
      {"3", "44", std::string(366, '1'), PDF417_ERROR_DATA_TOO_LONG},  // 4 x 44 holds it, not 3 x 44
      {"4", "44", std::string(366, '1'), PDF417_OK},
      {"4", "auto", std::string(367, '1'), PDF417_ERROR_DATA_TOO_LONG},
      {"1", "28", "ABC", PDF417_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.columns) + " x " + c.rows);
    const OptionsPtr options = MakeOptions({{"columns", c.columns}, {"rows", c.rows}});
    pdf417_symbol* raw = nullptr;
    EXPECT_EQ(pdf417_encode(options.get(), c.data.data(), c.data.size(), &raw), c.result) << pdf417_last_error();
    const SymbolPtr symbol(raw);
    // A row count of "auto" is kept away from std::stoi, which would throw on it; a refused case
    // has no symbol to ask.
    if (c.result == PDF417_OK && std::string(c.rows) != "auto") {
      int rows = 0, columns = 0;
      pdf417_symbol_info(symbol.get(), &rows, &columns, nullptr, nullptr);
      EXPECT_EQ(rows, std::stoi(c.rows));
      EXPECT_EQ(columns, std::stoi(c.columns));
    }
  }
}

TEST(CApiMicro, SequenceOfMicroSymbols) {
  // Each repeat is two characters of three UTF-8 bytes and a space, 7 bytes, so the loop ends
  // after 58 repeats with 406 bytes.
  std::string kanji;
  while (kanji.size() < 400) kanji += "\u6771\u4eac ";
  struct Case {
    const char* name;
    std::string message;
    const char* charset;
    int eci;  // in every symbol
  } const cases[] = {{"bytes", std::string(400, 'x'), "none", -1}, {"text", kanji, "auto", 26}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OptionsPtr options = MakeOptions({{"columns", "2"}, {"charset", c.charset}});
    pdf417_sequence* sequence = nullptr;
    ASSERT_EQ(pdf417_sequence_new(options.get(), c.message.data(), c.message.size(), &sequence), PDF417_OK)
        << pdf417_last_error();
    int count = 0;
    pdf417_sequence_count(sequence, &count);
    // A MicroPDF417 symbol holds at most 150 bytes, so both messages must be split.
    EXPECT_GT(count, 1);
    for (int i = 0; i < count; ++i) {
      pdf417_symbol* raw = nullptr;
      ASSERT_EQ(pdf417_sequence_symbol(sequence, i, &raw), PDF417_OK) << pdf417_last_error();
      const SymbolPtr symbol(raw);
      pdf417_details details{};
      pdf417_symbol_details_sized(symbol.get(), &details, sizeof details);
      EXPECT_EQ(details.micro, 1);
      EXPECT_EQ(details.columns, 2);
      EXPECT_EQ(details.macro_index, i);
      EXPECT_EQ(details.macro_count, count);
      // The ECI is expected in each symbol, not just the first; -1 stands for none.
      EXPECT_EQ(details.eci, c.eci);
    }
    pdf417_sequence_free(sequence);
  }
}

// charset, eci and eci-for-ascii as for PDF417: the details name the ECI
// written, the codewords start with it and then the first latch, and the
// modules are zint's for that ECI and the set's bytes, written out here.
TEST(CApiMicro, CharsetAndEciAsForPdf417) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> options;
    std::string text;
    int eci;
    const char* charset;        // nullptr: bytes as given
    // The standard writes an ECI up to 899 as 927 and the number; up to 810,899 as 926, n / 900 -
    // 1 and n % 900, so 1000 gives 0 and 100; above that as 925 and n - 810,900, so 811799 gives
    // 899.
    std::vector<int> first;     // the ECI's codewords
    std::string zint;           // the bytes zint gets after the ECI
  };
  // Some byte strings are split in two because a hex escape takes in every hex digit that follows:
  // without the break after \xdf, the letter e would become part of the escape.
  const Case cases[] = {
      {"auto, Latin", {{"charset", "auto"}}, "Gr\u00fc\u00dfe", 3, "iso-8859-1", {927, 3}, "Gr\xfc\xdf" "e"},
      {"auto, kanji", {{"charset", "auto"}}, "\u6771\u4eac", 26, "utf-8", {927, 26},
       "\xe6\x9d\xb1\xe4\xba\xac"},
      {"iso-8859-2", {{"charset", "iso-8859-2"}}, "\u017dlu\u0165ou\u010dk\u00fd k\u016f\u0148", 4, "iso-8859-2",
       {927, 4}, "\xael" "u\xbb" "ou\xe8k\xfd k\xf9\xf2"},
      {"shift_jis", {{"charset", "shift_jis"}}, "\u6771\u4eac", 20, "shift_jis", {927, 20}, "\x93\x8c\x8b\x9e"},
      {"ASCII in utf-8", {{"charset", "utf-8"}}, "ABC-123", -1, "utf-8", {}, "ABC-123"},
      {"ASCII with eci-for-ascii", {{"charset", "utf-8"}, {"eci-for-ascii", "true"}}, "ABC-123", 26, "utf-8",
       {927, 26}, "ABC-123"},
      {"ASCII with auto", {{"charset", "auto"}}, "ABC-123", -1, nullptr, {}, "ABC-123"},
      {"eci 1000", {{"eci", "1000"}}, "ABC-123", 1000, nullptr, {926, 0, 100}, "ABC-123"},
      {"eci 811799", {{"eci", "811799"}}, "\x80\x81\x82", 811799, nullptr, {925, 899}, "\x80\x81\x82"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OptionsPtr options = MakeOptions({{"columns", "2"}});
    for (const auto& [name, value] : c.options) ASSERT_EQ(pdf417_options_set(options.get(), name, value), PDF417_OK);
    pdf417_symbol* raw = nullptr;
    ASSERT_EQ(pdf417_encode(options.get(), c.text.data(), c.text.size(), &raw), PDF417_OK) << pdf417_last_error();
    const SymbolPtr symbol(raw);
    pdf417_details details{};
    ASSERT_EQ(pdf417_symbol_details_sized(symbol.get(), &details, sizeof details), PDF417_OK);
    EXPECT_EQ(details.eci, c.eci);
    // A std::string must not be built from a null pointer, so a missing charset is compared as
    // "(none)" on both sides.
    EXPECT_EQ(details.charset ? std::string(details.charset) : "(none)", c.charset ? c.charset : "(none)");

    unsigned short* codewords = nullptr;
    std::size_t count = 0;
    ASSERT_EQ(pdf417_symbol_codewords(symbol.get(), &codewords, &count), PDF417_OK);
    std::vector<int> cw(codewords, codewords + count);
    pdf417_free(codewords);
    // Strictly greater, so that the codeword after the ECI, read below as the latch, exists.
    ASSERT_GT(cw.size(), c.first.size());
    EXPECT_EQ(std::vector<int>(cw.begin(), cw.begin() + static_cast<long>(c.first.size())), c.first);
    // 900 latches to text, 901 and 924 to bytes (924 when their number is a multiple of six) and
    // 902 to numeric compaction.
    const int latch = cw[c.first.size()];
    EXPECT_TRUE(latch == 900 || latch == 901 || latch == 902 || latch == 924) << latch;

    // No ECI is -1 in the details but 0 for zint, hence the conversion.
    EXPECT_EQ(SymbolRows(symbol.get()), ZintRows(BARCODE_MICROPDF417, c.zint, 2, c.eci < 0 ? 0 : c.eci));
  }
}

// A sequence of full-size symbols is cut without regard to rows: refused,
// rather than symbols that do not fit them.
TEST(CApiMicro, RowsOfAFullSizeSequenceAreRefused) {
  OptionsPtr options(pdf417_options_new());
  ASSERT_EQ(pdf417_options_set(options.get(), "rows", "10"), PDF417_OK);
  // 3,000 letters exceed the 1,850 text characters that one full-size symbol can hold, so this is
  // a real split.
  const std::string message(3000, 'x');
  pdf417_sequence* sequence = nullptr;
  EXPECT_EQ(pdf417_sequence_new(options.get(), message.data(), message.size(), &sequence), PDF417_ERROR_INVALID_VALUE);
  EXPECT_EQ(sequence, nullptr);
  EXPECT_NE(std::string(pdf417_last_error()).find("rows"), std::string::npos);
}

TEST(CApiMicro, TheToolDrawsItAndSaysWhyItIsNotVerified) {
  pdf417::testing::TempDir dir;
  const auto made = pdf417::testing::RunToolProcess(
      dir, {"--micro", "ABC-123", "-o", dir.File("small.png"), "--info=json", "--verify"});
  // Asking for a check that cannot be made is a message on the error stream, not a failure: the
  // exit status stays 0.
  EXPECT_EQ(made.status, 0) << made.err;
  EXPECT_NE(made.out.find("\"symbology\":\"micropdf417\""), std::string::npos) << made.out;
  EXPECT_NE(made.err.find("cannot be verified by the built-in reader"), std::string::npos) << made.err;
  // Text in UTF-8 with its ECI, which --info names as for PDF417.
  const auto text = pdf417::testing::RunToolProcess(
      dir, {"--micro", "--charset", "auto", "Gr\u00fc\u00dfe, \u6771\u4eac", "-o", dir.File("text.png"), "--info"});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("MicroPDF417"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("26 (utf-8)"), std::string::npos) << text.out;
  const auto refused = pdf417::testing::RunToolProcess(dir, {"--micro", "--compact", "ABC", "-o", dir.File("x.png")});
  EXPECT_NE(refused.status, 0);
  EXPECT_NE(refused.err.find("compact does not apply to MicroPDF417"), std::string::npos) << refused.err;
}

}  // namespace
