// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The command-line tool: a message in, a bar code file out.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "api/settings.h"
#include "encoder/encode_message.h"
#include "output/output_records.h"
#include "platform/platform.h"
#include "render/module_size.h"
#include "run_tool.h"

namespace {

using pdf417::ColorRef;

bool ReadAll(std::istream& in, std::vector<std::uint8_t>& bytes) {
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// "#RRGGBB" to a colour reference; empty when it is not one.
std::string ParseColor(const std::string& text, ColorRef& color) {
  if (text.size() != 7 || text[0] != '#' ||
      text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
    return "a colour is #RRGGBB, not '" + text + "'";
  }
  const unsigned long rgb = std::stoul(text.substr(1), nullptr, 16);
  color = pdf417::RgbColor(static_cast<int>(rgb >> 16), static_cast<int>(rgb >> 8 & 0xFF),
                           static_cast<int>(rgb & 0xFF));
  return {};
}

std::string FormatFromName(const std::string& path) {
  const std::size_t dot = path.rfind('.'), slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "bmp";
  std::string extension = path.substr(dot + 1);
  for (char& ch : extension) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return extension;
}

}  // namespace

// main() only hands over its streams, so that tests and fuzzers run the whole
// tool in their own process.
int pdf417::RunTool(int argc, char** argv, std::istream& input, std::ostream& out, std::ostream& err) {
  auto Fail = [&err](const std::string& message) {
    err << "pdf417: " << message << "\n";
    return 1;
  };
  CLI::App app{"Draws a PDF417 bar code of a message as a one-bit BMP, a placeable WMF or an EMF file.\n"
               "The message comes from the argument, from --input, or else from standard input;\n"
               "its bytes are encoded as they stand."};
  app.set_version_flag("--version", std::string(PROJECT_VERSION_TEXT));

  std::string message, inputPath, outputPath, format, barColor = "#000000", backColor = "#FFFFFF";
  std::string frame = "none";
  int errorCorrection = 2, minimumRows = 10, columns = 2, orientation = 0, dpi = 0;
  double xDimension = 0.07, ratio = 3.0;
  bool compact = false, info = false;
  std::vector<int> size{500, 300};

  app.add_option("message", message, "The message (else --input, else standard input)");
  app.add_option("-i,--input", inputPath, "Read the message from this file")->check(CLI::ExistingFile);
  app.add_option("-o,--output", outputPath, "The file to write")->required();
  app.add_option("-f,--format", format, "bmp, wmf or emf (default: from the file name)")
      ->check(CLI::IsMember({"bmp", "wmf", "emf"}, CLI::ignore_case));
  app.add_option("-e,--error-correction", errorCorrection,
                 "Error-correction parameter t: 2^(t+2) codewords, level t+1")
      ->check(CLI::Range(0, 8))->capture_default_str();
  app.add_option("-x,--x-dimension", xDimension, "Module width in centimetres")
      ->check(CLI::PositiveNumber)->capture_default_str();
  app.add_option("-r,--ratio", ratio, "Row height as a multiple of the module width")
      ->check(CLI::PositiveNumber)->capture_default_str();
  app.add_flag("-c,--compact", compact, "Compact form: no right row indicator, short stop");
  app.add_option("--min-rows", minimumRows, "Fewest rows")->check(CLI::Range(2, 29))->capture_default_str();
  app.add_option("--columns", columns, "Data columns to start from; more are used if needed")
      ->check(CLI::Range(2, 29))->capture_default_str();
  app.add_option("--orientation", orientation, "Turn counter-clockwise by 0, 90, 180 or 270 degrees")
      ->check(CLI::IsMember({0, 90, 180, 270}))->capture_default_str();
  app.add_option("--frame", frame, "none, dashed or solid")
      ->check(CLI::IsMember({"none", "dashed", "solid"}))->capture_default_str();
  app.add_option("--bar-color", barColor, "Bar colour, #RRGGBB")->capture_default_str();
  app.add_option("--background-color", backColor, "Background colour, #RRGGBB")->capture_default_str();
  app.add_option("-s,--size", size, "Image width and height in pixels")
      ->expected(2)->check(CLI::PositiveNumber)->capture_default_str();
  app.add_option("--dpi", dpi, "Resolution in dots per inch (default: the screen's, 96)")
      ->check(CLI::Range(1, 100000));
  app.add_flag("--info", info, "Print rows, columns, codewords, module width and row height");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return app.exit(error, out, err);
  }

  pdf417::Colors colors;
  for (auto [text, color] : {std::pair{&barColor, &colors.barColor}, {&backColor, &colors.backgroundColor}}) {
    if (const std::string error = ParseColor(*text, *color); !error.empty()) return Fail(error);
  }

  std::vector<std::uint8_t> bytes;
  if (!app.get_option("message")->empty()) {
    bytes.assign(message.begin(), message.end());
  } else if (!inputPath.empty()) {
    std::ifstream in(inputPath, std::ios::binary);
    if (!in || !ReadAll(in, bytes)) return Fail("cannot read " + inputPath);
  } else if (!ReadAll(input, bytes)) {
    return Fail("cannot read standard input");
  }

  auto records = std::make_unique<pdf417::SymbolRecords>();
  pdf417::SymbolSettings& settings = records->settings;
  pdf417::Colors unusedDefaults;
  pdf417::SetDefault(settings, records->codewords, unusedDefaults);
  if (!pdf417::SetMessageBytes(settings, bytes)) {
    return Fail("the message of " + std::to_string(bytes.size()) + " bytes does not fit a symbol");
  }
  pdf417::SetInfo1(settings, errorCorrection, xDimension, ratio, compact ? 1 : 0);
  const std::map<std::string, int> frames{{"none", 0}, {"dashed", 1}, {"solid", 2}};
  pdf417::SetInfo2(settings, minimumRows, columns, orientation / 90, frames.at(frame));
  pdf417::SetSize(settings, size[0], size[1]);
  const std::int32_t resolution = dpi > 0 ? dpi : pdf417::platform::ScreenResolution();

  if (format.empty()) format = FormatFromName(outputPath);
  for (char& ch : format) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));

  // Encode first, on a copy, so that a message that does not fit is told as such.
  pdf417::SymbolSettings probe = settings;
  pdf417::SymbolCodewords probeCodewords;
  if (!pdf417::EncodeMessage(probe, probeCodewords)) {
    return Fail("the message of " + std::to_string(bytes.size()) +
                " bytes does not fit a symbol at error correction " + std::to_string(errorCorrection) +
                " (" + std::to_string(probeCodewords.codewordCount) + " codewords needed, 928 at most)");
  }

  bool written = false;
  if (format == "bmp") {
    written = pdf417::SaveAsBmp(*records, colors, resolution, outputPath.c_str());
  } else if (format == "wmf") {
    written = pdf417::SaveAsWmf(*records, colors, resolution, outputPath.c_str());
  } else if (format == "emf") {
    written = pdf417::SaveAsEmf(*records, colors, resolution, outputPath.c_str());
  } else {
    return Fail("unknown format '" + format + "': use bmp, wmf or emf");
  }
  if (!written) {
    return Fail("cannot write " + outputPath +
                " (the folder is missing or not writable, or the image is too large)");
  }
  if (info) {
    const auto& symbol = records->codewords;
    std::int32_t moduleWidth = records->moduleWidth, rowHeight = 0;
    pdf417::ComputeModuleSize(resolution, settings.xDimension, settings.rowHeightRatio, moduleWidth, rowHeight);
    out << "rows " << symbol.rowCount << "\ncolumns " << symbol.columnCount << "\ncodewords "
              << symbol.codewordCount << "\nmodule width " << moduleWidth
              << "\nrow height " << rowHeight << "\n";
  }
  return 0;
}
