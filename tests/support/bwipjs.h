// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#ifdef PDF417_NODE_PATH
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/decode.h"

namespace pdf417::testing {

// One line of bwip-js's input: the columns, the bytes, and the ECI and level
// where they are given (the script's line format).
inline std::string BwipJsLine(int columns, const std::string& bytes, int eci = -1, int level = -1) {
  static const char hex[] = "0123456789abcdef";
  std::string line = std::to_string(columns) + ' ';
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    line += hex[b >> 4];
    line += hex[b & 15];
  }
  if (eci >= 0) line += ' ' + std::to_string(eci);
  if (level >= 0) line += ' ' + std::to_string(level);
  return line;
}

// bwip-js's rows of modules for each line, '1' a bar ("error" where it
// refuses the data), run by node over all lines at once.
inline std::vector<std::vector<std::string>> BwipJsRows(const char* symbology, const std::vector<std::string>& lines) {
  TempDir dir;
  std::string input;
  for (const std::string& line : lines) input += line + '\n';
  WriteFileBytes(dir.File("in"), std::vector<std::uint8_t>(input.begin(), input.end()));
  const std::string command = std::string("NODE_PATH='") + PDF417_BWIPJS_MODULES + "' '" + PDF417_NODE_PATH + "' '" +
                              PDF417_BWIPJS_SCRIPT + "' " + symbology + " < '" + dir.File("in") + "' > '" +
                              dir.File("out") + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  const std::vector<std::uint8_t> output = ReadFileBytes(dir.File("out"));
  std::vector<std::vector<std::string>> out(1);
  std::string row;
  for (const std::uint8_t b : output) {
    if (b != '\n') {
      row += static_cast<char>(b);
    } else if (row.empty()) {
      out.emplace_back();
    } else {
      out.back().push_back(row);
      row.clear();
    }
  }
  out.pop_back();
  return out;
}

}  // namespace pdf417::testing
#endif
