// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The C API of a Windows DLL under Wine, held to the native library: a plain C
// host linked against the import library makes the same calls, and its
// pictures, details and errors must be the native ones (PNG to the pixel, as
// its deflate differs; EMF recorded by GDI).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "pdf417/pdf417.h"
#include "base/little_endian.h"
#include "support/c_api_handles.h"
#include "support/decode.h"
#include "wine_support.h"

namespace {

using namespace pdf417::wine;
using pdf417::testing::DecodePdf417;
using pdf417::testing::OptionsPtr;
using pdf417::testing::PicturePtr;
using pdf417::testing::ReadFileBytes;
using pdf417::testing::ReadOneBitBmp;
using pdf417::testing::ReadPng;
using pdf417::testing::SequencePtr;
using pdf417::testing::SymbolPtr;
using pdf417::testing::TempDir;

using OptionList = std::vector<std::pair<std::string, std::string>>;

// Runs the host program once, with the steps as its arguments. The options set by one step and the
// symbol made by another serve the steps after them, so a test puts all that belongs together in
// one list, in the order the host needs: options, then encode, then what reads the symbol.
HostRun RunCapiHost(const std::vector<std::string>& steps) { return RunWindowsProgram(PDF417_CAPI_HOST, steps); }

// What the host said of each step that answers with this word, in order,
// without the word: for encode steps "CODE last-error".
std::vector<std::string> Answers(const HostRun& run, const std::string& word) {
  // Kept in the order of the output, so that a test which sends one encode step per case can match
  // answer i with case i.
  std::vector<std::string> said;
  std::istringstream lines(run.result.output);
  for (std::string line; std::getline(lines, line);) {
    // The host's lines may end in CR LF. Without this, the CR would stay at the end of each answer
    // and no comparison with a native string would hold.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The space after the word keeps apart steps that share a beginning: "details" does not pick
    // up "details-sized" lines, nor "picture" those of "picture-pixels". What follows is kept with
    // its spaces, so "encode 0 " gives "0 ", a zero code and an empty error.
    if (line.rfind(word + " ", 0) == 0) said.push_back(line.substr(word.size() + 1));
  }
  return said;
}

std::vector<std::string> EncodeAnswers(const HostRun& run) { return Answers(run, "encode"); }

// The host's steps that set these options.
std::vector<std::string> SetSteps(const OptionList& options) {
  std::vector<std::string> steps;
  // One step per option, in the order of the list: {"size", "700x400"} becomes "set=size=700x400".
  for (const auto& [name, value] : options) steps.push_back("set=" + name + "=" + value);
  return steps;
}

OptionsPtr NativeOptions(const OptionList& list) {
  OptionsPtr options(pdf417_options_new());
  // A failed set is reported with the option's name and the loop goes on, since gtest's ASSERT
  // macros cannot be used in a function that returns a value.
  for (const auto& [name, value] : list) EXPECT_EQ(pdf417_options_set(options.get(), name.c_str(), value.c_str()), PDF417_OK) << name;
  return options;
}

SymbolPtr NativeSymbol(const OptionList& list, const std::string& data) {
  // The options live only until this function returns, while the symbol goes to the caller, so
  // everything the tests ask of the symbol is asked after its options are gone.
  OptionsPtr options = NativeOptions(list);
  pdf417_symbol* symbol = nullptr;
  // Data and size are passed separately, so a zero byte in the data does not end it. On failure
  // the symbol stays null and the test goes on, which is why callers that depend on it assert that
  // it is not null.
  EXPECT_EQ(pdf417_encode(options.get(), data.data(), data.size(), &symbol), PDF417_OK) << pdf417_last_error();
  return SymbolPtr(symbol);
}

Bytes NativeMemory(const pdf417_symbol* symbol, const char* format) {
  unsigned char* data = nullptr;
  size_t size = 0;
  // A failed write gives an empty result and no message of its own. It shows up where the caller
  // compares it with what the DLL wrote.
  if (pdf417_write_memory(symbol, format, &data, &size) != PDF417_OK) return {};
  Bytes bytes(data, data + size);
  // The library allocated the buffer, so the library's own function frees it, once the bytes are
  // copied.
  pdf417_free(data);
  return bytes;
}

// The details as the host prints them.
std::string DetailsLine(const pdf417_symbol* symbol) {
  pdf417_details d{};
  if (pdf417_symbol_details(symbol, &d) != PDF417_OK) return "(none)";
  char line[256];
  // The order of the fields and the number formats are an agreement with the host's own print
  // statement: a field added or moved here must be added or moved there too. Both doubles use
  // %.6g, so they are compared to six significant digits.
  std::snprintf(line, sizeof line, "%d %d %d %d %d %d %d %d %d %d %d %d %.6g %.6g %d %d %d", d.rows, d.columns,
                d.data_codewords, d.pad_codewords, d.ec_codewords, d.ec_level, d.module_width, d.row_height,
                d.image_width, d.image_height, d.quiet_zone, d.orientation, d.dpi, d.x_dimension, d.columns_asked,
                d.macro_index, d.macro_count);
  return line;
}

// All the details, as the host prints those of pdf417_symbol_details_sized.
std::string SizedDetailsLine(const pdf417_symbol* symbol) {
  pdf417_details d{};
  // The caller's struct size goes along with the struct, which lets the library tell how much of
  // it may be filled; HostileCallsFailAsTheNativeLibraryDoes covers a size that is too small.
  if (pdf417_symbol_details_sized(symbol, &d, sizeof d) != PDF417_OK) return "(none)";
  char line[512];
  std::snprintf(line, sizeof line, "%d %d %d %d %d %d %d %d %d %d %d %d %.6g %.6g %d %d %d %d %d %d %d %d %s",
                d.rows, d.columns, d.data_codewords, d.pad_codewords, d.ec_codewords, d.ec_level, d.module_width,
                d.row_height, d.image_width, d.image_height, d.quiet_zone, d.orientation, d.dpi, d.x_dimension,
                d.columns_asked, d.macro_index, d.macro_count, d.recommended_ec_level, d.row_modules, d.compact,
                d.micro, d.eci, d.charset == nullptr ? "-" : d.charset);
  return line;
}

// The loops over this table name the host's files after the format ("memory.bmp", "file.bmp"), and
// the playback further down relies on bmp, emf and wmf being among them.
constexpr const char* kFormats[] = {"bmp", "wmf", "emf", "png", "svg"};

struct PictureCase {
  // Becomes the last part of the gtest test name, so it must be unique in its table and hold only
  // letters, digits and underscores.
  const char* name;
  OptionList options;
  std::string data;
};
// gtest finds this function by the argument's type and prints the case's name with it, in place of
// a dump of the struct.
void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.name; }

std::string AllBytes() {
  std::string bytes;
  // The counter is an int because a char could not reach 256 to end the loop. The result holds the
  // values 0 to 255 once each, the zero byte first, so it must be passed on with its length and
  // not as a C string; Hex carries it to the host.
  for (int byte = 0; byte < 256; ++byte) bytes.push_back(static_cast<char>(byte));
  return bytes;
}

const PictureCase kPictureCases[] = {
    {"defaults", {}, "Hello from Windows"},
    {"rot90_frame_colours_300dpi",
     {{"orientation", "90"}, {"frame", "solid"}, {"bar-color", "#102060"}, {"background-color", "#f0f0d0"},
      {"dpi", "300"}, {"x-dimension", "0.03"}},
     "12345678901234567890 rotated"},
    {"compact_pixels_ec5_fixed_size",
     {{"compact", "true"}, {"ec-level", "5"}, {"module-width", "3"}, {"row-height", "9"}, {"size", "700x400"},
      {"orientation", "180"}},
     "compact"},
    {"every_byte_value", {{"columns", "8"}, {"frame", "dashed"}}, AllBytes()},
};

class WineCApiPictures : public ::testing::TestWithParam<PictureCase> {};

// Every format to memory and to file from the DLL: the two the same, BMP, WMF
// and SVG the native bytes, PNG and the pixels the native pixels, read back
// by an independent reader.
TEST_P(WineCApiPictures, MatchTheNativeLibrary) {
  const PictureCase& c = GetParam();
  TempDir dir;
  // Options come before encode, and encode before the steps that read the symbol, as each step
  // works on what the earlier ones left.
  std::vector<std::string> steps = SetSteps(c.options);
  steps.push_back("encode=" + Hex(c.data));
  steps.push_back("details");
  for (const char* format : kFormats) {
    steps.push_back(std::string("memory=") + format + "," + WindowsPath(dir.File(std::string("memory.") + format)));
    steps.push_back(std::string("file=") + format + "," + WindowsPath(dir.File(std::string("file.") + format)));
  }
  steps.push_back("pixels=" + WindowsPath(dir.File("pixels.bin")));
  const HostRun run = RunCapiHost(steps);
  EXPECT_HOST_RAN(run);
  // The answer is the code, a space and the last error, so success is "0 " with its trailing
  // space. The test stops here on failure, since without a symbol none of the files below would
  // mean anything.
  ASSERT_EQ(run["encode"], "0 ");

  const SymbolPtr native = NativeSymbol(c.options, c.data);
  ASSERT_NE(native, nullptr);
  EXPECT_EQ(run["details"], DetailsLine(native.get()));
  for (const char* format : kFormats) {
    SCOPED_TRACE(format);
    const Bytes memory = ReadFileBytes(dir.File(std::string("memory.") + format));
    // This compares the DLL with itself, file against memory, so it holds for all the formats,
    // including EMF, which has no native bytes to be compared with.
    EXPECT_EQ(Difference(ReadFileBytes(dir.File(std::string("file.") + format)), memory), "same")
        << "a file holds what memory does";
    const Bytes nativeBytes = NativeMemory(native.get(), format);
    const std::string name(format);
    if (name == "png") {
      // PNG is compared after decompression: two deflate streams can differ in bytes and still
      // hold the same pixels.
      const auto dll = ReadPng(memory), expected = ReadPng(nativeBytes);
      ASSERT_TRUE(dll && expected);
      EXPECT_TRUE(*dll == *expected) << "size or pixels differ";
      const auto decoded = DecodePdf417(*dll);
      ASSERT_TRUE(decoded);
      // Equal pixels show only that both libraries agree. Decoding the DLL's picture back to the
      // input also shows that it is a readable symbol with the right content, for the case with
      // all 256 byte values as well.
      EXPECT_EQ(std::string(decoded->begin(), decoded->end()), c.data);
    } else if (name == "emf") {
      // The header of an EMF file takes at least 88 bytes. The test stops on less, as the reads at
      // offsets 40 and 48 would run past the end of the buffer.
      ASSERT_GE(memory.size(), 88u);
      EXPECT_EQ(pdf417::GetU32(&memory[0]), 1u) << "EMR_HEADER";
      // Read as a little-endian number, the bytes 20 45 4D 46 in the file, a space and the letters
      // E, M, F, give 0x464D4520.
      EXPECT_EQ(pdf417::GetU32(&memory[40]), 0x464D4520u) << "the signature \" EMF\"";
      EXPECT_EQ(pdf417::GetU32(&memory[48]), memory.size()) << "the header's file size";
    } else {
      EXPECT_EQ(Difference(memory, nativeBytes), "same");
    }
  }
  // GDI plays the DLL's EMF (which GDI recorded) and WMF (which the library
  // recorded) onto a screen bitmap: both are the BMP, pixel for pixel.
  const auto bmp = ReadOneBitBmp(ReadFileBytes(dir.File("memory.bmp")));
  // The BMP is the reference for the played pictures, and its size goes into the playemf step
  // below, so the test cannot go on without it.
  ASSERT_TRUE(bmp);
  // This is another host program than the one above. It takes the DLL's path as its first argument
  // and then its steps. The EMF is played at the width and height given to it, here those of the
  // BMP; the WMF step gets no size, so the comparison below checks that the size comes out right
  // too.
  const HostRun played = RunWindowsProgram(
      PDF417_WINE_HOST,
      {WindowsPath(PDF417_DLL),
       "playemf=" + WindowsPath(dir.File("memory.emf")) + "," + WindowsPath(dir.File("emf.bmp")) + "," +
           std::to_string(bmp->width) + "," + std::to_string(bmp->height),
       "play=" + WindowsPath(dir.File("memory.wmf")) + "," + WindowsPath(dir.File("wmf.bmp"))});
  EXPECT_HOST_RAN(played);
  for (const char* playedFile : {"emf.bmp", "wmf.bmp"}) {
    SCOPED_TRACE(playedFile);
    const auto image = ReadOneBitBmp(ReadFileBytes(dir.File(playedFile)));
    ASSERT_TRUE(image);
    EXPECT_TRUE(*image == *bmp) << "size or pixels differ";
  }

  unsigned char* pixels = nullptr;
  size_t size = 0;
  int rowBytes = 0;
  ASSERT_EQ(pdf417_write_pixels(native.get(), &pixels, &size, &rowBytes), PDF417_OK);
  // The row length is part of the answer, as the raw bytes alone would not tell two layouts of the
  // same total size apart.
  EXPECT_EQ(run["pixels"], "0 " + std::to_string(rowBytes));
  EXPECT_TRUE(ReadFileBytes(dir.File("pixels.bin")) == Bytes(pixels, pixels + size));
  pdf417_free(pixels);
}

INSTANTIATE_TEST_SUITE_P(Options, WineCApiPictures, ::testing::ValuesIn(kPictureCases),
                         [](const auto& row) { return std::string(row.param.name); });

// A sequence made whole, and the same one streamed through the host's read,
// rewind and take functions (which the DLL calls back across its boundary):
// both are the native library's symbols.
TEST(WineCApi, ASequenceAndAStreamAreTheNativeSequence) {
  TempDir dir;
  const OptionList options{{"ec-level", "2"}, {"columns", "6"}, {"macro-file-name", "data.bin"}};
  std::string data;
  // Each piece carries its number, so no two stretches of the data are alike and a segment cut at
  // the wrong place or delivered twice changes a symbol. Pieces are 16 bytes long up to 9, 17 up
  // to 99 and 18 after that, so the loop stops at 5002 bytes, after number 283.
  for (int i = 0; data.size() < 5000; ++i) data += "segment data " + std::to_string(i) + "; ";
  std::vector<std::string> steps = SetSteps(options);
  // Both steps write to the same folder. Their files do not collide because the sequence writes
  // "0.bmp", "1.bmp" and so on, and the stream "stream-0.bmp", "stream-1.bmp" and so on.
  steps.push_back("sequence=" + Hex(data) + "," + WindowsPath(dir.path()));
  steps.push_back("stream=" + Hex(data) + "," + WindowsPath(dir.path()));
  const HostRun run = RunCapiHost(steps);
  EXPECT_HOST_RAN(run);

  OptionsPtr nativeOptions = NativeOptions(options);
  pdf417_sequence* made = nullptr;
  ASSERT_EQ(pdf417_sequence_new(nativeOptions.get(), data.data(), data.size(), &made), PDF417_OK);
  const SequencePtr sequence(made);
  int count = 0;
  ASSERT_EQ(pdf417_sequence_count(sequence.get(), &count), PDF417_OK);
  // With a single segment the test would pass without any splitting, so the data must need at
  // least two.
  ASSERT_GT(count, 1);
  EXPECT_EQ(run["sequence"], "0 " + std::to_string(count));
  EXPECT_EQ(run["stream"], "0 " + std::to_string(count) + " " + std::to_string(count));
  std::istringstream lines(run.result.output);
  std::set<std::string> segments;
  // Reads the first word of a line and then the rest of it, which begins with the space after the
  // word. Words other than "segment" are passed over.
  for (std::string word, rest; lines >> word && std::getline(lines, rest);) {
    // The index of the last character that is not a CR is also the length of the text without its
    // leading space. For " 0 0 3" followed by CR that index is 5, and substr(1, 5) gives "0 0 3".
    if (word == "segment") segments.insert(rest.substr(1, rest.find_last_not_of('\r')));
  }
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    pdf417_symbol* symbol = nullptr;
    ASSERT_EQ(pdf417_sequence_symbol(sequence.get(), i, &symbol), PDF417_OK);
    // The caller owns each symbol taken from a sequence. It is wrapped before the checks, so that
    // it is freed at the end of each round.
    const SymbolPtr owned(symbol);
    // With three segments, the host must have printed "segment 0 0 3", "segment 1 1 3" and
    // "segment 2 2 3". The set does not depend on the order of the lines.
    EXPECT_TRUE(segments.count(std::to_string(i) + " " + std::to_string(i) + " " + std::to_string(count)));
    const Bytes bmp = NativeMemory(symbol, "bmp");
    EXPECT_EQ(Difference(ReadFileBytes(dir.File(std::to_string(i) + ".bmp")), bmp), "same");
    EXPECT_EQ(Difference(ReadFileBytes(dir.File("stream-" + std::to_string(i) + ".bmp")), bmp), "same");
  }
}

// One symbol redrawn at other picture options, or at its own, in the DLL:
// the symbol's grid, codewords, details and BMP, and the picture's size,
// BMP, WMF and SVG bytes and PNG and raw pixels, are the native library's,
// drawn after the symbol is freed; a picture refused is refused in the
// native words.
struct RedrawCase {
  const char* name;
  OptionList symbol;
  OptionList picture;  // ignored when own
  // When true, the native side passes null options to pdf417_picture_new and the host gets
  // "picture=own" instead of "picture".
  bool own;
  std::string data;
};
void PrintTo(const RedrawCase& c, std::ostream* out) { *out << c.name; }

const RedrawCase kRedrawCases[] = {
    {"defaults_at_rot90_colours_frame",
     {},
     {{"orientation", "90"}, {"bar-color", "#203040"}, {"background-color", "#fff0e0"}, {"frame", "solid"},
      {"module-width", "3"}, {"row-height", "7"}},
     false,
     "Redrawn under Windows"},
    {"compact_ec4_at_fixed_size_rot180",
     {{"compact", "true"}, {"ec-level", "4"}, {"columns", "5"}},
     {{"size", "640x300"}, {"orientation", "180"}, {"quiet-zone", "4"}},
     false,
     "compact 0123456789"},
    {"micro_at_300dpi_rot270",
     {{"micro", "true"}, {"columns", "2"}},
     {{"dpi", "300"}, {"x-dimension", "0.03"}, {"orientation", "270"}},
     false,
     "MicroPDF417 from Windows"},
    {"micro_charset_at_its_own", {{"micro", "true"}, {"charset", "iso-8859-2"}}, {}, true, "Zażółć gęślą"},
    {"macro_charset_at_its_own", {{"macro", "true"}, {"charset", "auto"}, {"ec-level", "3"}}, {}, true, "Grüße"},
    {"too_small_a_size", {{"columns", "6"}}, {{"size", "60x30"}}, false, "refused picture"},
};

class WineCApiRedraw : public ::testing::TestWithParam<RedrawCase> {};

TEST_P(WineCApiRedraw, MatchesTheNativeRedraw) {
  const RedrawCase& c = GetParam();
  TempDir dir;
  const SymbolPtr symbol = NativeSymbol(c.symbol, c.data);
  ASSERT_NE(symbol, nullptr);
  const OptionsPtr pictureOptions = NativeOptions(c.picture);
  // A null result is an expected outcome here, not a failure: it marks the case as a refusal,
  // which decides both the steps sent to the host and the checks at the end.
  const PicturePtr picture(pdf417_picture_new(symbol.get(), c.own ? nullptr : pictureOptions.get()));
  // Copied at once, as the many native calls that follow could replace the last error before it is
  // compared.
  const std::string refusal = picture ? "" : pdf417_last_error();

  std::vector<std::string> steps = SetSteps(c.symbol);
  // The symbol is read in full before "reset". The reset stands between the symbol's options and
  // the picture's, because the native side keeps them in two separate objects: an option such as
  // "columns" or "micro" must not carry over into the picture's.
  for (const std::string& step : {"encode=" + Hex(c.data), std::string("details-sized"),
                                  "modules=" + WindowsPath(dir.File("modules.bin")), std::string("codewords"),
                                  "memory=bmp," + WindowsPath(dir.File("symbol.bmp")), std::string("reset")}) {
    steps.push_back(step);
  }
  for (const std::string& step : SetSteps(c.picture)) steps.push_back(step);
  // The picture has to be made before "free-symbol", which follows it; the steps after that have
  // only the picture to draw from.
  steps.push_back(c.own ? "picture=own" : "picture");
  steps.push_back("free-symbol");
  // The drawing steps are sent only when the native library made a picture. For a refused one
  // there is nothing to draw, and the answer to the picture step is the whole result.
  if (picture) {
    for (const char* format : {"bmp", "wmf", "svg", "png"}) {
      steps.push_back(std::string("picture-memory=") + format + "," + WindowsPath(dir.File(std::string("picture.") + format)));
    }
    steps.push_back("picture-file=bmp," + WindowsPath(dir.File("file.bmp")));
    steps.push_back("picture-pixels=" + WindowsPath(dir.File("pixels.bin")));
  }
  const HostRun run = RunCapiHost(steps);
  EXPECT_HOST_RAN(run);
  ASSERT_EQ(run["encode"], "0 ");

  EXPECT_EQ(run["details-sized"], SizedDetailsLine(symbol.get()));
  unsigned char* bits = nullptr;
  size_t size = 0;
  int rows = 0, width = 0, rowBytes = 0;
  ASSERT_EQ(pdf417_symbol_modules(symbol.get(), &bits, &size, &rows, &width, &rowBytes), PDF417_OK);
  // Copied before the buffer is freed, as the comparison with the host's file comes later. The
  // variables size and rowBytes are used again for the raw pixels at the end of the test.
  const Bytes modules(bits, bits + size);
  pdf417_free(bits);
  EXPECT_EQ(run["modules"], "0 " + std::to_string(size) + " " + std::to_string(rows) + " " + std::to_string(width) +
                                " " + std::to_string(rowBytes));
  EXPECT_TRUE(ReadFileBytes(dir.File("modules.bin")) == modules);
  unsigned short* words = nullptr;
  size_t count = 0;
  ASSERT_EQ(pdf417_symbol_codewords(symbol.get(), &words, &count), PDF417_OK);
  // Builds the line the host prints: the code, the count and then the codewords in order. Three
  // codewords 5, 900 and 3 would read "0 3 5 900 3".
  std::string codewords = "0 " + std::to_string(count);
  for (size_t i = 0; i < count; ++i) codewords += " " + std::to_string(words[i]);
  pdf417_free(words);
  EXPECT_EQ(run["codewords"], codewords);
  EXPECT_EQ(Difference(ReadFileBytes(dir.File("symbol.bmp")), NativeMemory(symbol.get(), "bmp")), "same");

  if (!picture) {
    // A refusal reads as no picture, a width and height of zero and then the error text, which
    // must be the native one word for word.
    EXPECT_EQ(run["picture"], "0 0 0 " + refusal);
    return;
  }
  int pictureWidth = 0, pictureHeight = 0;
  ASSERT_EQ(pdf417_picture_size(picture.get(), &pictureWidth, &pictureHeight), PDF417_OK);
  // The trailing space stands before an error text that is empty on success.
  EXPECT_EQ(run["picture"], "1 " + std::to_string(pictureWidth) + " " + std::to_string(pictureHeight) + " ");
  // Does for a picture what NativeMemory does for a symbol, but reports a failure with the
  // format's name. If the write fails and leaves its outputs alone, the null pointer and zero size
  // give an empty result.
  const auto nativeMemory = [&](const char* format) {
    unsigned char* data = nullptr;
    size_t n = 0;
    EXPECT_EQ(pdf417_picture_write_memory(picture.get(), format, &data, &n), PDF417_OK) << format;
    Bytes bytes(data, data + n);
    pdf417_free(data);
    return bytes;
  };
  for (const char* format : {"bmp", "wmf", "svg"}) {
    SCOPED_TRACE(format);
    EXPECT_EQ(Difference(ReadFileBytes(dir.File(std::string("picture.") + format)), nativeMemory(format)), "same");
  }
  // The native bytes were compared with picture.bmp in the loop above, so a file equal to it is
  // equal to the native BMP as well.
  EXPECT_EQ(Difference(ReadFileBytes(dir.File("file.bmp")), ReadFileBytes(dir.File("picture.bmp"))), "same")
      << "a file holds what memory does";
  const auto png = ReadPng(ReadFileBytes(dir.File("picture.png"))), expected = ReadPng(nativeMemory("png"));
  ASSERT_TRUE(png && expected);
  EXPECT_TRUE(*png == *expected) << "size or pixels differ";
  unsigned char* pixels = nullptr;
  ASSERT_EQ(pdf417_picture_write_pixels(picture.get(), &pixels, &size, &rowBytes), PDF417_OK);
  EXPECT_EQ(run["picture-pixels"], "0 " + std::to_string(rowBytes));
  EXPECT_TRUE(ReadFileBytes(dir.File("pixels.bin")) == Bytes(pixels, pixels + size));
  pdf417_free(pixels);
}

INSTANTIATE_TEST_SUITE_P(Symbols, WineCApiRedraw, ::testing::ValuesIn(kRedrawCases),
                         [](const auto& row) { return std::string(row.param.name); });

// The catalogue through the DLL is the native one, name for name and field
// for field, and so are the values that options set away from their
// defaults give back, the formats that paths ask for and the version.
TEST(WineCApi, TheCatalogueFormatsAndVersionAreTheNativeOnes) {
  const OptionList options{{"ec-level", "3"},  {"size", "600x300"},      {"bar-color", "#102030"},
                           {"micro", "true"},  {"charset", "shift_jis"}, {"macro-file-name", "a b.txt"},
                           {"x-dimension", "0.05"}};
  // The paths try upper and mixed case, two dots, a dot in the folder's name only, no extension, a
  // name that is nothing but an extension, an unknown extension, a final dot and an empty path.
  // The table does not say which of them are refused; the native library's answers decide that.
  const std::vector<std::string> paths{"picture.PNG", "a.b.Svg", "folder.emf/name", "name",  ".png",
                                       "x.gif",       "x.",      "x.Wmf",           "x.bmp", ""};
  std::vector<std::string> steps = SetSteps(options);
  steps.push_back("catalogue");
  for (const std::string& path : paths) steps.push_back("format=" + path);
  steps.push_back("version");
  const HostRun run = RunCapiHost(steps);
  EXPECT_HOST_RAN(run);

  const OptionsPtr native = NativeOptions(options);
  std::vector<std::string> catalogue;
  int index = 0;
  // The catalogue ends at the first index without a name, so index holds the number of options
  // when the loop is done and is used below as the first one out of range.
  for (; pdf417_option_name(index) != nullptr; ++index) {
    pdf417_option_info info{};
    // The caller sets the size before the call, since the library checks it and refuses a struct
    // that is too small.
    info.size = sizeof info;
    ASSERT_EQ(pdf417_option_info_get(index, &info), PDF417_OK);
    char value[256] = "";
    const int code = pdf417_options_get(native.get(), pdf417_option_name(index), value, sizeof value);
    std::ostringstream line;
    // Tabs keep the fields apart where a value contains spaces, such as the "a b.txt" set above.
    // The order of the fields must be the one the host prints.
    line << index << '\t' << info.name << '\t' << info.type << '\t' << info.values << '\t' << info.default_value
         << '\t' << info.picture << '\t' << info.help << '\t' << code << '\t' << value;
    catalogue.push_back(line.str());
  }
  ASSERT_GT(index, 0);
  const std::vector<std::string> said = Answers(run, "option");
  // The loop after this takes both lists by the same index, so they must be of equal length first.
  ASSERT_EQ(said.size(), catalogue.size()) << run.result.output;
  for (std::size_t i = 0; i < said.size(); ++i) EXPECT_EQ(said[i], catalogue[i]);
  pdf417_option_info past{};
  past.size = sizeof past;
  // The host's summary line: the number of options, a 1, and the code for asking about the index
  // just past the end, which must be the native code for the same question.
  EXPECT_EQ(run["options"], std::to_string(index) + " 1 " + std::to_string(pdf417_option_info_get(index, &past)));

  std::vector<std::string> formats;
  for (const std::string& path : paths) {
    const char* format = nullptr;
    const int code = pdf417_format_from_path(path.c_str(), &format);
    // A null format is written as "-". The path comes last, so an empty one leaves only a trailing
    // space and does not shift the other fields.
    formats.push_back(std::to_string(code) + " " + (format == nullptr ? "-" : format) + " " + path);
  }
  EXPECT_EQ(Answers(run, "format"), formats);
  EXPECT_EQ(run["version"], pdf417_version());
}

// Eight threads at once, each with its own data and its own failure, share
// one options object: each gets its own pictures and its own last error, and
// their writes to one file all succeed, one after another.
TEST(WineCApi, EightThreadsAtOnceEachDrawTheirOwnSymbol) {
  TempDir dir;
  const OptionList options{{"size", "500x250"}};
  std::vector<std::string> steps = SetSteps(options);
  steps.push_back("threads=8," + WindowsPath(dir.path()));
  const HostRun run = RunCapiHost(steps);
  EXPECT_HOST_RAN(run);
  EXPECT_EQ(run["threads"], "8");
  // Which thread writes the shared file last is not fixed, so its content may be any one of the
  // eight pictures. The set holds them all, and a file mixed from two writers matches none.
  std::set<Bytes> pictures;
  // The folder must end up with exactly nine files: this one and one for each thread. Comparing
  // whole sets catches a missing file as well as a leftover one.
  std::set<std::string> expectedFiles{"shared.bmp"};
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    // What the host's thread i encodes.
    const std::string data = "thread " + std::to_string(i) + " of the C API under Windows";
    const SymbolPtr native = NativeSymbol(options, data);
    const Bytes bmp = NativeMemory(native.get(), "bmp");
    EXPECT_EQ(Difference(ReadFileBytes(dir.File("thread-" + std::to_string(i) + ".bmp")), bmp), "same");
    pictures.insert(bmp);
    expectedFiles.insert("thread-" + std::to_string(i) + ".bmp");
  }
  EXPECT_TRUE(pictures.count(ReadFileBytes(dir.File("shared.bmp")))) << "the file one thread wrote, whole";
  std::set<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) left.insert(entry.path().filename());
  EXPECT_EQ(left, expectedFiles) << "no temporary is left";
}

// The careless calls: the DLL's codes and words are the native library's.
// Where the words name a path, the code and the path are compared, as the
// system's own words for the failure differ; where they name a struct's size,
// it is the size of the host's struct.
TEST(WineCApi, HostileCallsFailAsTheNativeLibraryDoes) {
  TempDir dir;
  const HostRun run = RunCapiHost({"set=size=400x200", "encode=" + Hex("hostile"), "hostile=" + WindowsPath(dir.path())});
  EXPECT_HOST_RAN(run);
  // Keyed by the name of the call, so the host's order need not be the order of the table below.
  std::map<std::string, std::pair<int, std::string>> dll;
  std::istringstream lines(run.result.output);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string word, name;
    int code = -1;
    // Lines of other steps, and lines without a name and a number after the word, are passed over.
    if (!(words >> word >> name >> code) || word != "hostile") continue;
    std::string text;
    std::getline(words, text);
    // The rest of the line begins with the space after the code, so a line "hostile NAME 3 some
    // words" gives {3, "some words"}. An empty rest is kept as it is, since substr(1) on an empty
    // string throws.
    dll[name] = {code, text.empty() ? text : text.substr(1)};
  }
  EXPECT_EQ(run["untouched"], "1") << "a failed call leaves its outputs as they were";

  OptionsPtr options = NativeOptions({{"size", "400x200"}});
  const SymbolPtr symbol = NativeSymbol({{"size", "400x200"}}, "hostile");
  pdf417_symbol* none = nullptr;
  unsigned char* data = nullptr;
  size_t size = 0;
  int rowBytes = 0;
  pdf417_details details{};
  unsigned short* words = nullptr;
  pdf417_option_info info{};
  char value[256] = "";
  const char* format = nullptr;
  pdf417_options* o = options.get();
  const pdf417_symbol* s = symbol.get();
  const std::string folder = dir.path();
  const std::string missing = dir.File("missing/x.png");
  // Each entry repeats a call of the host under the same name, so a new one has to be added on
  // both sides. The lambdas capture by reference and run in the loop below, while the variables
  // are still alive. Calls that return a pointer give 1 for null. The entries that share info set
  // its size within the call, because one of them leaves it at 1.
  const std::vector<std::pair<std::string, std::function<int()>>> native = {
      {"set_null_options", [&] { return pdf417_options_set(nullptr, "ec-level", "1"); }},
      {"set_null_name", [&] { return pdf417_options_set(o, nullptr, "1"); }},
      {"set_null_value", [&] { return pdf417_options_set(o, "ec-level", nullptr); }},
      {"set_unknown_name", [&] { return pdf417_options_set(o, "no-such-option", "1"); }},
      {"set_bad_value", [&] { return pdf417_options_set(o, "ec-level", "9"); }},
      {"encode_null_options", [&] { return pdf417_encode(nullptr, "x", 1, &none); }},
      {"encode_null_data", [&] { return pdf417_encode(o, nullptr, 1, &none); }},
      {"encode_null_symbol", [&] { return pdf417_encode(o, "x", 1, nullptr); }},
      {"encode_empty", [&] { return pdf417_encode(o, nullptr, 0, &none); }},
      {"details_null_symbol", [&] { return pdf417_symbol_details(nullptr, &details); }},
      {"details_null_details", [&] { return pdf417_symbol_details(s, nullptr); }},
      {"file_null_symbol", [&] { return pdf417_write_file(nullptr, "png", "x.png"); }},
      {"file_null_path", [&] { return pdf417_write_file(s, "png", nullptr); }},
      {"file_unknown_format", [&] { return pdf417_write_file(s, "gif", "x.gif"); }},
      {"file_missing_folder", [&] { return pdf417_write_file(s, "png", missing.c_str()); }},
      {"file_is_a_folder", [&] { return pdf417_write_file(s, "png", folder.c_str()); }},
      {"memory_null_symbol", [&] { return pdf417_write_memory(nullptr, "png", &data, &size); }},
      {"memory_null_data", [&] { return pdf417_write_memory(s, "png", nullptr, &size); }},
      {"memory_no_format", [&] { return pdf417_write_memory(s, nullptr, &data, &size); }},
      {"pixels_null_row_bytes", [&] { return pdf417_write_pixels(s, &data, &size, nullptr); }},
      {"pixels_null_symbol", [&] { return pdf417_write_pixels(nullptr, &data, &size, &rowBytes); }},
      {"pixels_null_pixels", [&] { return pdf417_write_pixels(s, nullptr, &size, &rowBytes); }},
      {"pixels_null_size", [&] { return pdf417_write_pixels(s, &data, nullptr, &rowBytes); }},
      {"info_null_symbol", [&] { return pdf417_symbol_info(nullptr, nullptr, nullptr, nullptr, nullptr); }},
      {"file_empty_path", [&] { return pdf417_write_file(s, "png", ""); }},
      {"memory_null_size", [&] { return pdf417_write_memory(s, "png", &data, nullptr); }},
      {"copy_null_options", [&] { return static_cast<int>(pdf417_options_copy(nullptr) == nullptr); }},
      {"picture_null_symbol", [&] { return static_cast<int>(pdf417_picture_new(nullptr, o) == nullptr); }},
      {"picture_size_null_picture", [&] { return pdf417_picture_size(nullptr, nullptr, nullptr); }},
      {"picture_file_null_picture", [&] { return pdf417_picture_write_file(nullptr, "png", "x.png"); }},
      {"picture_memory_null_picture", [&] { return pdf417_picture_write_memory(nullptr, "png", &data, &size); }},
      {"picture_pixels_null_picture", [&] { return pdf417_picture_write_pixels(nullptr, &data, &size, &rowBytes); }},
      {"details_sized_too_small", [&] { return pdf417_symbol_details_sized(s, &details, sizeof(int)); }},
      {"modules_null_bits", [&] { return pdf417_symbol_modules(s, nullptr, &size, nullptr, nullptr, nullptr); }},
      {"codewords_null_count", [&] { return pdf417_symbol_codewords(s, &words, nullptr); }},
      {"option_info_negative", [&] { return info.size = sizeof info, pdf417_option_info_get(-1, &info); }},
      {"option_info_null", [&] { return pdf417_option_info_get(0, nullptr); }},
      {"option_info_too_small", [&] { return info.size = 1, pdf417_option_info_get(0, &info); }},
      {"get_unknown_name", [&] { return pdf417_options_get(o, "no-such-option", value, sizeof value); }},
      {"get_small_buffer", [&] { return pdf417_options_get(o, "size", value, 4); }},
      {"format_unknown", [&] { return pdf417_format_from_path("x.gif", &format); }},
      {"format_null_path", [&] { return pdf417_format_from_path(nullptr, &format); }},
  };
  for (const auto& [name, call] : native) {
    SCOPED_TRACE(name);
    // The error text is read below, right after this call and before any other call to the
    // library, so that it belongs to this entry.
    const int code = call();
    // Checked before dll[name] is used, as that would insert an empty entry for a name the host
    // never printed and hide what is wrong.
    ASSERT_TRUE(dll.count(name)) << run.result.output;
    EXPECT_EQ(dll[name].first, code);
    // These prefixes match file_missing_folder and file_is_a_folder, where the system's words come
    // in. The other file entries go on to the exact comparison.
    if (name.rfind("file_missing", 0) == 0 || name.rfind("file_is", 0) == 0) {
      EXPECT_NE(dll[name].second.find(WindowsPath(dir.path())), std::string::npos) << dll[name].second;
    } else if (name == "option_info_too_small") {
      // The size it asks for is the host's struct's, which has 32-bit pointers in the 32-bit DLL.
      std::string text = pdf417_last_error();
      // Only the number at the end may differ. If the native text ends in 56 and the host reports
      // a size of 32, the 56 is replaced by 32 and the rest must match exactly.
      const std::string nativeSize = std::to_string(sizeof(pdf417_option_info));
      ASSERT_TRUE(text.ends_with(nativeSize)) << text;
      text.replace(text.size() - nativeSize.size(), nativeSize.size(), run["option-info-size"]);
      EXPECT_EQ(dll[name].second, text);
    } else {
      EXPECT_EQ(dll[name].second, pdf417_last_error());
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "no file, and no temporary, is left";
}

// Options and data that the encoder refuses, one host run for all: the codes
// and the words of the native library.
struct RefusalCase {
  const char* name;
  OptionList options;
  std::string data;
};
// In the first case, byte compaction packs six bytes into five codewords: 2000 bytes make 333
// groups and 2 bytes over, or 1667 codewords, far above the 928 a PDF417 symbol can hold. In the
// last one, the letter in "12a4" cannot be written in numeric compaction.
const RefusalCase kRefusals[] = {
    {"data_too_long", {{"ec-level", "5"}, {"compaction", "byte"}}, std::string(2000, 'x')},
    {"image_too_small", {{"size", "100x50"}, {"columns", "2"}, {"compaction", "byte"}}, "refused"},
    {"module_too_small", {{"x-dimension", "0.02"}}, "refused"},
    {"image_too_large", {{"x-dimension", "10"}, {"dpi", "10000"}}, "refused"},
    {"not_numeric", {{"compaction", "numeric"}}, "12a4"},
};

TEST(WineCApi, RefusedEncodingsSayWhatTheNativeLibrarySays) {
  std::vector<std::string> steps;
  for (const RefusalCase& c : kRefusals) {
    // All the cases run in one process, so each starts with a reset. Otherwise the "size" or
    // "compaction" of one case would still hold in the next, while the native side makes new
    // options for each.
    steps.push_back("reset");
    for (const std::string& step : SetSteps(c.options)) steps.push_back(step);
    steps.push_back("encode=" + Hex(c.data));
  }
  const HostRun run = RunCapiHost(steps);
  EXPECT_HOST_RAN(run);
  const std::vector<std::string> said = EncodeAnswers(run);
  // One encode step per case means one answer per case. The count is checked first because the
  // loop pairs the two by index.
  ASSERT_EQ(said.size(), std::size(kRefusals)) << run.result.output;
  for (std::size_t i = 0; i < said.size(); ++i) {
    const RefusalCase& c = kRefusals[i];
    SCOPED_TRACE(c.name);
    OptionsPtr options = NativeOptions(c.options);
    pdf417_symbol* symbol = nullptr;
    const int code = pdf417_encode(options.get(), c.data.data(), c.data.size(), &symbol);
    // Guards the table itself: if the native library began to accept a case, equal answers would
    // no longer show a refusal.
    EXPECT_NE(code, PDF417_OK);
    EXPECT_EQ(said[i], std::to_string(code) + " " + pdf417_last_error());
    // The check above does not stop the test, so a symbol made against expectation is still
    // released here.
    pdf417_symbol_free(symbol);
  }
}

// Text in a character set through the DLL, where Windows' code pages do what
// iconv does natively: the symbol is the native one, and a character the set
// lacks (a vendor's addition to the code page among them) is refused with the
// native words, which name it and its place. The texts keep to characters
// that the code pages and iconv map alike.
struct CharsetCase {
  const char* name;
  const char* charset;
  // UTF-8 text, which the library converts to the character set. The malformed case ends in the
  // byte FF, which occurs nowhere in valid UTF-8.
  std::string text;
};
std::string Repeated(const std::string& piece, int times) {
  std::string all;
  // The long cases count on the length: the Japanese piece has 11 characters, so 100 of them put
  // the character that is refused at place 1101; the Russian piece has 7, so 90 of them put it at
  // 631. An error text that names the place has to count across the pieces converted before.
  for (int i = 0; i < times; ++i) all += piece;
  return all;
}
const CharsetCase kCharsetCases[] = {
    {"iso_8859_2", "iso-8859-2", "Zażółć gęślą jaźń"},
    {"iso_8859_7", "iso-8859-7", "Καλημέρα κόσμε"},
    {"windows_1250", "windows-1250", "Příliš žluťoučký kůň"},
    {"windows_1251", "windows-1251", "Съешь же ещё этих мягких французских булок"},
    {"cp437", "cp437", "Größe ½ ░▒▓ │┤╡"},
    {"shift_jis", "shift_jis", "東京都千代田区 カタカナ ｶﾀｶﾅ"},
    {"big5", "big5", "臺北市 中華民國"},
    {"euc_kr", "euc-kr", "대한민국 서울특별시"},
    {"gb2312", "gb2312", "中华人民共和国"},
    {"gb18030", "gb18030", "中华人民共和国 😀 ё"},
    {"auto_latin1", "auto", "Grüße aus Köln"},
    {"auto_polish", "auto", "Zażółć gęślą jaźń"},
    {"lacks_iso_8859_2", "iso-8859-2", "cena 5 €"},
    {"lacks_windows_1251", "windows-1251", "Привет ą"},
    {"lacks_cp437", "cp437", "Größe ą"},
    {"lacks_big5", "big5", "臺北 简体"},
    {"lacks_private_use_big5", "big5", "臺北\uE000"},
    {"lacks_nec_row_shift_jis", "shift_jis", "番号①"},   // in 932, not in JIS X 0208
    {"lacks_uhc_euc_kr", "euc-kr", "대한 똠방각하"},     // in 949, not in KS X 1001
    {"lacks_gbk_gb2312", "gb2312", "中华\u4e02"},         // in 936, not in GB 2312
    {"malformed_shift_jis", "shift_jis", "東京\xff"},
    // Past the first few hundred characters, which are converted at once.
    {"long_shift_jis", "shift_jis", Repeated("東京 ｶﾀｶﾅ 12 ", 100)},
    {"lacks_far_in_shift_jis", "shift_jis", Repeated("東京 ｶﾀｶﾅ 12 ", 100) + "①"},
    {"lacks_far_in_windows_1251", "windows-1251", Repeated("Привет ", 90) + "ą"},
};

// The sets Windows has no code page for, and so the DLL cannot write.
const CharsetCase kNoCodePage[] = {
    {"iso_8859_14", "iso-8859-14", "Ŵales"},
    {"iso_8859_16", "iso-8859-16", "Bună ziua, țară"},
};

std::string CannotConvert(const std::string& set) {
  // The whole answer to an encode step, code and words. It is spelled out here because the native
  // library has no such refusal to compare with: iconv does know these sets.
  return std::to_string(PDF417_ERROR_INVALID_VALUE) + " this system cannot convert text to " + set;
}

TEST(WineCApiCharsets, TextInASetIsTheNativeSymbolOrTheNativeRefusal) {
  TempDir dir;
  // Asks the host whether the system has this code page, which decides below what to expect of the
  // gb18030 case.
  std::vector<std::string> steps{"codepage=54936"};
  std::vector<std::string> native;  // per case: "CODE ERROR" when refused, "" when made
  std::vector<Bytes> nativeBmp;
  for (const CharsetCase& c : kCharsetCases) {
    const OptionList options{{"charset", c.charset}};
    OptionsPtr made = NativeOptions(options);
    pdf417_symbol* symbol = nullptr;
    const int code = pdf417_encode(made.get(), c.text.data(), c.text.size(), &symbol);
    const SymbolPtr owned(symbol);
    // Made and refused are told apart by this string alone: a refusal is never empty, as it holds
    // at least the code and a space. The error is read before NativeMemory on the next line makes
    // further calls.
    native.push_back(code == PDF417_OK ? "" : std::to_string(code) + " " + pdf417_last_error());
    nativeBmp.push_back(code == PDF417_OK ? NativeMemory(symbol, "bmp") : Bytes{});
    steps.push_back("reset");
    for (const std::string& step : SetSteps(options)) steps.push_back(step);
    steps.push_back("encode=" + Hex(c.text));
    // A picture is asked for only where the native library made a symbol; a refused case has no
    // file to compare.
    if (code == PDF417_OK) steps.push_back("memory=bmp," + WindowsPath(dir.File(std::string(c.name) + ".bmp")));
  }
  for (const CharsetCase& c : kNoCodePage) {
    steps.push_back("reset");
    steps.push_back(std::string("set=charset=") + c.charset);
    steps.push_back("encode=" + Hex(c.text));
  }
  const HostRun run = RunCapiHost(steps);
  EXPECT_HOST_RAN(run);
  const std::vector<std::string> said = EncodeAnswers(run);
  // The answers of both tables stand in one list, those of kNoCodePage after those of
  // kCharsetCases, which is why the last loop adds the size of the first table to its index.
  ASSERT_EQ(said.size(), std::size(kCharsetCases) + std::size(kNoCodePage)) << run.result.output;
  // Wine has no GB18030 code page (54936); Windows has.
  const bool gb18030 = run["codepage"] == "54936 1";
  for (std::size_t i = 0; i < std::size(kCharsetCases); ++i) {
    const CharsetCase& c = kCharsetCases[i];
    SCOPED_TRACE(c.name);
    // The std::string makes this a comparison of text; two plain char pointers would be compared
    // by address.
    if (c.charset == std::string("gb18030") && !gb18030) {
      EXPECT_EQ(said[i], CannotConvert("gb18030"));
    } else if (native[i].empty()) {
      // Checked before the picture, so that a refusal by the DLL shows its own words in the
      // message.
      EXPECT_EQ(said[i].substr(0, 2), "0 ") << said[i];
      EXPECT_EQ(Difference(ReadFileBytes(dir.File(std::string(c.name) + ".bmp")), nativeBmp[i]), "same");
    } else {
      EXPECT_EQ(said[i], native[i]);
    }
  }
  for (std::size_t i = 0; i < std::size(kNoCodePage); ++i) {
    SCOPED_TRACE(kNoCodePage[i].name);
    EXPECT_EQ(said[std::size(kCharsetCases) + i], CannotConvert(kNoCodePage[i].charset));
  }
}

// A text streamed into a sequence reaches the converter in pieces of 7
// bytes, most of them cutting a character: the symbols are the native ones.
TEST(WineCApiCharsets, AStreamedTextIsTheNativeSequence) {
  TempDir dir;
  std::string text;
  // A round takes 39 bytes and the digits of its number: ten rounds of 40 bytes and 88 of 41 end
  // the loop at 4008 bytes. "東京 " is exactly 7 bytes, so the first piece ends between characters,
  // while the second holds "0 こ" and only two of the three bytes of the next character.
  for (int i = 0; text.size() < 4000; ++i) text += "東京 " + std::to_string(i) + " こんにちは、ｶﾀｶﾅ ";
  const OptionList options{{"charset", "shift_jis"}, {"ec-level", "2"}, {"columns", "6"}, {"macro-file-name", "text.txt"}};
  std::vector<std::string> steps = SetSteps(options);
  steps.push_back("stream=" + Hex(text) + "," + WindowsPath(dir.path()));
  const HostRun run = RunCapiHost(steps);
  EXPECT_HOST_RAN(run);

  // The state of all three callbacks. They capture nothing, so that they can be passed as plain C
  // function pointers, and reach the text, the read position and the finished pictures through the
  // context pointer.
  struct Native {
    std::string text;
    std::size_t at = 0;
    std::vector<Bytes> bmps;
  } native;
  native.text = text;
  const auto read = [](void* context, unsigned char* buffer, size_t size) -> long {
    auto* in = static_cast<Native*>(context);
    // The smallest of the room in the buffer, 7 and what is left. The position never passes the
    // end, so the subtraction cannot wrap around. With room for 7, the 4008 bytes take 572 full
    // reads and one of 4 bytes; after that the result is 0, the end of the text.
    const std::size_t n = std::min({size, std::size_t{7}, in->text.size() - in->at});
    std::copy_n(in->text.data() + in->at, n, buffer);
    in->at += n;
    return static_cast<long>(n);
  };
  const auto rewind = [](void* context) {
    // Goes back to the first byte, so that the text can be read again from the start.
    static_cast<Native*>(context)->at = 0;
    return 0;
  };
  const auto take = [](void* context, const pdf417_symbol* symbol, int, int, const unsigned char*, size_t) {
    // The picture is drawn during the call and only its bytes are kept, so nothing here depends on
    // how long the symbol lives afterwards.
    static_cast<Native*>(context)->bmps.push_back(NativeMemory(symbol, "bmp"));
    return 0;
  };
  OptionsPtr nativeOptions = NativeOptions(options);
  // The same object is passed twice, as the context of read and rewind and as the context of take.
  ASSERT_EQ(pdf417_sequence_stream(nativeOptions.get(), read, rewind, &native, take, &native), PDF417_OK)
      << pdf417_last_error();
  // The count comes from the calls to take, one per symbol, and is then held against both numbers
  // in the host's answer.
  const int count = static_cast<int>(native.bmps.size());
  ASSERT_GT(count, 1);
  EXPECT_EQ(run["stream"], "0 " + std::to_string(count) + " " + std::to_string(count));
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Difference(ReadFileBytes(dir.File("stream-" + std::to_string(i) + ".bmp")), native.bmps[i]), "same");
  }
}

}  // namespace
