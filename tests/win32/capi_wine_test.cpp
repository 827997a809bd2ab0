// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The C API of a Windows DLL under Wine, held to the native library: a plain C
// host linked against the import library makes the same calls, and its
// pictures, details and errors must be the native ones (PNG to the pixel, as
// its deflate differs; EMF recorded by GDI).
#include <gtest/gtest.h>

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
using pdf417::testing::ReadFileBytes;
using pdf417::testing::ReadOneBitBmp;
using pdf417::testing::ReadPng;
using pdf417::testing::SequencePtr;
using pdf417::testing::SymbolPtr;
using pdf417::testing::TempDir;

using OptionList = std::vector<std::pair<std::string, std::string>>;

HostRun RunCapiHost(const std::vector<std::string>& steps) { return RunWindowsProgram(PDF417_CAPI_HOST, steps); }

// The host's steps that set these options.
std::vector<std::string> SetSteps(const OptionList& options) {
  std::vector<std::string> steps;
  for (const auto& [name, value] : options) steps.push_back("set=" + name + "=" + value);
  return steps;
}

OptionsPtr NativeOptions(const OptionList& list) {
  OptionsPtr options(pdf417_options_new());
  for (const auto& [name, value] : list) EXPECT_EQ(pdf417_options_set(options.get(), name.c_str(), value.c_str()), PDF417_OK) << name;
  return options;
}

SymbolPtr NativeSymbol(const OptionList& list, const std::string& data) {
  OptionsPtr options = NativeOptions(list);
  pdf417_symbol* symbol = nullptr;
  EXPECT_EQ(pdf417_encode(options.get(), data.data(), data.size(), &symbol), PDF417_OK) << pdf417_last_error();
  return SymbolPtr(symbol);
}

Bytes NativeMemory(const pdf417_symbol* symbol, const char* format) {
  unsigned char* data = nullptr;
  size_t size = 0;
  if (pdf417_write_memory(symbol, format, &data, &size) != PDF417_OK) return {};
  Bytes bytes(data, data + size);
  pdf417_free(data);
  return bytes;
}

// The details as the host prints them.
std::string DetailsLine(const pdf417_symbol* symbol) {
  pdf417_details d{};
  if (pdf417_symbol_details(symbol, &d) != PDF417_OK) return "(none)";
  char line[256];
  std::snprintf(line, sizeof line, "%d %d %d %d %d %d %d %d %d %d %d %d %.6g %.6g %d %d %d", d.rows, d.columns,
                d.data_codewords, d.pad_codewords, d.ec_codewords, d.ec_level, d.module_width, d.row_height,
                d.image_width, d.image_height, d.quiet_zone, d.orientation, d.dpi, d.x_dimension, d.columns_asked,
                d.macro_index, d.macro_count);
  return line;
}

constexpr const char* kFormats[] = {"bmp", "wmf", "emf", "png", "svg"};

struct PictureCase {
  const char* name;
  OptionList options;
  std::string data;
};
void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.name; }

std::string AllBytes() {
  std::string bytes;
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
  ASSERT_EQ(run["encode"], "0 ");

  const SymbolPtr native = NativeSymbol(c.options, c.data);
  ASSERT_NE(native, nullptr);
  EXPECT_EQ(run["details"], DetailsLine(native.get()));
  for (const char* format : kFormats) {
    SCOPED_TRACE(format);
    const Bytes memory = ReadFileBytes(dir.File(std::string("memory.") + format));
    EXPECT_EQ(Difference(ReadFileBytes(dir.File(std::string("file.") + format)), memory), "same")
        << "a file holds what memory does";
    const Bytes nativeBytes = NativeMemory(native.get(), format);
    const std::string name(format);
    if (name == "png") {
      const auto dll = ReadPng(memory), expected = ReadPng(nativeBytes);
      ASSERT_TRUE(dll && expected);
      EXPECT_EQ(dll->width, expected->width);
      EXPECT_EQ(dll->height, expected->height);
      EXPECT_TRUE(dll->pixels == expected->pixels);
      const auto decoded = DecodePdf417(*dll);
      ASSERT_TRUE(decoded);
      EXPECT_EQ(std::string(decoded->begin(), decoded->end()), c.data);
    } else if (name == "emf") {
      ASSERT_GE(memory.size(), 88u);
      EXPECT_EQ(pdf417::GetU32(&memory[0]), 1u) << "EMR_HEADER";
      EXPECT_EQ(pdf417::GetU32(&memory[40]), 0x464D4520u) << "the signature \" EMF\"";
      EXPECT_EQ(pdf417::GetU32(&memory[48]), memory.size()) << "the header's file size";
    } else {
      EXPECT_EQ(Difference(memory, nativeBytes), "same");
    }
  }
  // GDI plays the DLL's EMF (which GDI recorded) and WMF (which the library
  // recorded) onto a screen bitmap: both are the BMP, pixel for pixel.
  const auto bmp = ReadOneBitBmp(ReadFileBytes(dir.File("memory.bmp")));
  ASSERT_TRUE(bmp);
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
    EXPECT_EQ(image->width, bmp->width);
    EXPECT_EQ(image->height, bmp->height);
    EXPECT_TRUE(image->pixels == bmp->pixels);
  }

  unsigned char* pixels = nullptr;
  size_t size = 0;
  int rowBytes = 0;
  ASSERT_EQ(pdf417_write_pixels(native.get(), &pixels, &size, &rowBytes), PDF417_OK);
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
  for (int i = 0; data.size() < 5000; ++i) data += "segment data " + std::to_string(i) + "; ";
  std::vector<std::string> steps = SetSteps(options);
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
  ASSERT_GT(count, 1);
  EXPECT_EQ(run["sequence"], "0 " + std::to_string(count));
  EXPECT_EQ(run["stream"], "0 " + std::to_string(count) + " " + std::to_string(count));
  std::istringstream lines(run.result.output);
  std::set<std::string> segments;
  for (std::string word, rest; lines >> word && std::getline(lines, rest);) {
    if (word == "segment") segments.insert(rest.substr(1, rest.find_last_not_of('\r')));
  }
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    pdf417_symbol* symbol = nullptr;
    ASSERT_EQ(pdf417_sequence_symbol(sequence.get(), i, &symbol), PDF417_OK);
    const SymbolPtr owned(symbol);
    EXPECT_TRUE(segments.count(std::to_string(i) + " " + std::to_string(i) + " " + std::to_string(count)));
    const Bytes bmp = NativeMemory(symbol, "bmp");
    EXPECT_EQ(Difference(ReadFileBytes(dir.File(std::to_string(i) + ".bmp")), bmp), "same");
    EXPECT_EQ(Difference(ReadFileBytes(dir.File("stream-" + std::to_string(i) + ".bmp")), bmp), "same");
  }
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
  std::set<Bytes> pictures;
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
// system's own words for the failure differ.
TEST(WineCApi, HostileCallsFailAsTheNativeLibraryDoes) {
  TempDir dir;
  const HostRun run = RunCapiHost({"set=size=400x200", "encode=" + Hex("hostile"), "hostile=" + WindowsPath(dir.path())});
  EXPECT_HOST_RAN(run);
  std::map<std::string, std::pair<int, std::string>> dll;
  std::istringstream lines(run.result.output);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string word, name;
    int code = -1;
    if (!(words >> word >> name >> code) || word != "hostile") continue;
    std::string text;
    std::getline(words, text);
    dll[name] = {code, text.empty() ? text : text.substr(1)};
  }
  EXPECT_EQ(run["untouched"], "1") << "a failed call leaves its outputs as they were";

  OptionsPtr options = NativeOptions({{"size", "400x200"}});
  const SymbolPtr symbol = NativeSymbol({{"size", "400x200"}}, "hostile");
  pdf417_symbol* none = nullptr;
  unsigned char* data = nullptr;
  size_t size = 0;
  pdf417_details details{};
  pdf417_options* o = options.get();
  const pdf417_symbol* s = symbol.get();
  const std::string folder = dir.path();
  const std::string missing = dir.File("missing/x.png");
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
  };
  for (const auto& [name, call] : native) {
    SCOPED_TRACE(name);
    const int code = call();
    ASSERT_TRUE(dll.count(name)) << run.result.output;
    EXPECT_EQ(dll[name].first, code);
    if (name.rfind("file_missing", 0) == 0 || name.rfind("file_is", 0) == 0) {
      EXPECT_NE(dll[name].second.find(WindowsPath(dir.path())), std::string::npos) << dll[name].second;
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
    steps.push_back("reset");
    for (const std::string& step : SetSteps(c.options)) steps.push_back(step);
    steps.push_back("encode=" + Hex(c.data));
  }
  const HostRun run = RunCapiHost(steps);
  EXPECT_HOST_RAN(run);
  std::vector<std::string> said;
  std::istringstream lines(run.result.output);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("encode ", 0) == 0) said.push_back(line.substr(7));
  }
  ASSERT_EQ(said.size(), std::size(kRefusals)) << run.result.output;
  for (std::size_t i = 0; i < said.size(); ++i) {
    const RefusalCase& c = kRefusals[i];
    SCOPED_TRACE(c.name);
    OptionsPtr options = NativeOptions(c.options);
    pdf417_symbol* symbol = nullptr;
    const int code = pdf417_encode(options.get(), c.data.data(), c.data.size(), &symbol);
    EXPECT_NE(code, PDF417_OK);
    EXPECT_EQ(said[i], std::to_string(code) + " " + pdf417_last_error());
    pdf417_symbol_free(symbol);
  }
}

}  // namespace
