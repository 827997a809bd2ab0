// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// Reads each PNG named on the command line with zxing-cpp and prints, one
// line a file, its Macro PDF417 fields and bytes: "index size id hex", or
// "-" for a file it reads nothing from. For the Python package's tests, whose
// zxing-cpp module does not give the sequence fields.
#include <cstdio>

#include "support/decode.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const auto image = pdf417::testing::ReadPng(pdf417::testing::ReadFileBytes(argv[i]));
    const auto symbol = image ? pdf417::testing::DecodePdf417Symbol(*image) : std::nullopt;
    if (!symbol) {
      std::printf("-\n");
      continue;
    }
    std::printf("%d %d %s ", symbol->sequenceIndex, symbol->sequenceSize,
                symbol->sequenceId.empty() ? "-" : symbol->sequenceId.c_str());
    for (std::uint8_t byte : symbol->bytes) std::printf("%02x", byte);
    std::printf("\n");
  }
  return 0;
}
