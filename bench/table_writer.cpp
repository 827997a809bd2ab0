// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// Writes one picture of the exports' records with given settings and
// resolution: what bench/output_table.sh runs to hold every picture of a
// table of settings byte for byte against the files of the code before a
// change.
//
//   pdf417_table_writer -i MESSAGE_FILE -o FILE.{bmp,wmf,emf} [--orientation DEG]
//     [--frame none|dashed|solid] [-c] [-s W H] [--dpi N] [-e T] [--columns N]
//     [--min-rows N] [-x CM] [-r RATIO] [--bar-color #RRGGBB] [--background-color #RRGGBB]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "api/settings.h"
#include "output/output_records.h"
#include "support/exports_emf.h"

namespace {

pdf417::ColorRef Color(const std::string& text) {
  const unsigned long rgb = std::strtoul(text.c_str() + 1, nullptr, 16);
  return pdf417::RgbColor(static_cast<int>(rgb >> 16), static_cast<int>(rgb >> 8 & 0xFF),
                          static_cast<int>(rgb & 0xFF));
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "pdf417_table_writer: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string input, output, frame = "none";
  int orientation = 0, width = 500, height = 300, dpi = 96, t = 2, columns = 2, minimumRows = 10;
  double x = 0.07, ratio = 3.0;
  bool compact = false;
  pdf417::Colors colors;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (option == "-i") input = next();
    else if (option == "-o") output = next();
    else if (option == "--orientation") orientation = std::atoi(next().c_str());
    else if (option == "--frame") frame = next();
    else if (option == "-c") compact = true;
    else if (option == "-s") width = std::atoi(next().c_str()), height = std::atoi(next().c_str());
    else if (option == "--dpi") dpi = std::atoi(next().c_str());
    else if (option == "-e") t = std::atoi(next().c_str());
    else if (option == "--columns") columns = std::atoi(next().c_str());
    else if (option == "--min-rows") minimumRows = std::atoi(next().c_str());
    else if (option == "-x") x = std::atof(next().c_str());
    else if (option == "-r") ratio = std::atof(next().c_str());
    else if (option == "--bar-color") colors.barColor = Color(next());
    else if (option == "--background-color") colors.backgroundColor = Color(next());
    else return Fail("unknown option " + option);
  }
  std::ifstream in(input, std::ios::binary);
  const std::vector<std::uint8_t> message{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in && !in.eof()) return Fail("cannot read " + input);

  pdf417::SymbolRecords records;
  pdf417::Colors unused;
  pdf417::SetDefault(records.settings, records.codewords, unused);
  if (!pdf417::SetMessageBytes(records.settings, message)) return Fail("message too long");
  pdf417::SetInfo1(records.settings, t, x, ratio, compact ? 1 : 0);
  const int frameStyle = frame == "dashed" ? 1 : frame == "solid" ? 2 : 0;
  pdf417::SetInfo2(records.settings, minimumRows, columns, orientation / 90, frameStyle);
  pdf417::SetSize(records.settings, width, height);

  const std::string format = output.size() > 4 ? output.substr(output.size() - 4) : "";
  bool written = false;
  if (format == ".bmp") written = pdf417::SaveAsBmp(records, colors, dpi, output.c_str());
  else if (format == ".wmf") written = pdf417::SaveAsWmf(records, colors, dpi, output.c_str());
  else if (format == ".emf") written = pdf417::testing::SaveExportsEmf(records, colors, dpi, output.c_str());
  else return Fail("the output is .bmp, .wmf or .emf");
  return written ? 0 : Fail("not written: " + output);
}
