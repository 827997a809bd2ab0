// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// Text in character sets read back by @zxing/library (run with Node), a
// reader apart from zxing-cpp. It passes ECIs over and gives the bytes, so
// what it reads is taken in the set that the symbol's ECI names. It refuses
// ECI numbers it does not know, GB 18030's 32 among them.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "pdf417/pdf417.h"
#include "support/c_api_handles.h"
#include "support/decode.h"
#include "support/scripts.h"

namespace {

using pdf417::testing::OptionsPtr;
using pdf417::testing::SymbolPtr;

// The picture with a white margin, as a binary PGM.
void WritePgm(const pdf417_symbol* symbol, const std::string& path) {
  unsigned char* pixels = nullptr;
  std::size_t size = 0;
  int rowBytes = 0;
  ASSERT_EQ(pdf417_write_pixels(symbol, &pixels, &size, &rowBytes), PDF417_OK);
  int width = 0, height = 0;
  pdf417_symbol_info(symbol, nullptr, nullptr, &width, &height);
  constexpr int kMargin = 16;
  const int w = width + 2 * kMargin, h = height + 2 * kMargin;
  std::string file = "P5 " + std::to_string(w) + " " + std::to_string(h) + " 255\n";
  const std::size_t start = file.size();
  file.append(static_cast<std::size_t>(w) * h, '\xff');
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (pixels[static_cast<std::size_t>(y) * rowBytes + x / 8] >> (7 - x % 8) & 1) {
        file[start + static_cast<std::size_t>(y + kMargin) * w + x + kMargin] = 0;
      }
    }
  }
  pdf417_free(pixels);
  pdf417::testing::WriteFileBytes(path, std::vector<std::uint8_t>(file.begin(), file.end()));
}

std::string Hex(const std::string& text) {
  std::string out;
  char two[3];
  for (unsigned char c : text) {
    std::snprintf(two, sizeof two, "%02x", c);
    out += two;
  }
  return out;
}

// The WHATWG encoding label of each ECI the table writes; no ECI is ASCII.
const std::map<int, std::string> kLabels = {
    {-1, "latin1"},      {3, "iso-8859-1"},  {4, "iso-8859-2"}, {7, "iso-8859-5"}, {8, "iso-8859-6"},
    {9, "iso-8859-7"},   {10, "iso-8859-8"}, {13, "tis-620"},   {20, "shift_jis"}, {26, "utf-8"},
    {29, "gb2312"},      {30, "euc-kr"},
};

TEST(ZxingJs, ReadsEveryScriptInEverySetThatHoldsIt) {
  const pdf417::testing::TempDir dir;
  struct Made {
    std::string what;
    std::string text;
  };
  std::vector<Made> made;
  std::string arguments;
  auto add = [&](const std::string& what, const char* charset, const std::string& text) {
    OptionsPtr options(pdf417_options_new());
    pdf417_options_set(options.get(), "module-width", "2");
    pdf417_options_set(options.get(), "row-height", "6");
    ASSERT_EQ(pdf417_options_set(options.get(), "charset", charset), PDF417_OK) << charset;
    pdf417_symbol* symbol = nullptr;
    ASSERT_EQ(pdf417_encode(options.get(), text.data(), text.size(), &symbol), PDF417_OK) << pdf417_last_error();
    const SymbolPtr owned(symbol);
    pdf417_details details{};
    pdf417_symbol_details_sized(symbol, &details, sizeof details);
    ASSERT_EQ(kLabels.count(details.eci), 1u) << what;
    const std::string path = dir.File(std::to_string(made.size()) + ".pgm");
    WritePgm(symbol, path);
    arguments += " '" + path + "=" + kLabels.at(details.eci) + "'";
    made.push_back({what, text});
  };
  for (const auto& script : pdf417::testing::kScripts) {
    add(std::string(script.name) + " auto", "auto", script.text);
    add(std::string(script.name) + " utf-8", "utf-8", script.text);
    if (script.set) add(std::string(script.name) + " " + script.set, script.set, script.text);
  }
  add("ascii auto", "auto", "Invoice 2024-117, total 41.50");

  const std::string command = "NODE_PATH='" PDF417_NODE_MODULES "' '" PDF417_NODE "' '" PDF417_ZXING_JS_SCRIPT "'" +
                              arguments;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::vector<std::string> lines;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe)) {
    std::string line(buffer);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    lines.push_back(line);
  }
  ASSERT_EQ(pclose(pipe), 0) << command;
  ASSERT_EQ(lines.size(), made.size());
  for (std::size_t i = 0; i < made.size(); ++i) EXPECT_EQ(lines[i], Hex(made[i].text)) << made[i].what;
}

}  // namespace
