// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// Prints, in hex, the bytes that zxing-cpp reads from a grey PGM picture
// (P5, eight bits); exit status 1 when it reads nothing. For tests that run
// outside a test program, such as the install check.
#include <cstdio>
#include <sstream>
#include <string>

#include "support/decode.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const auto bytes = pdf417::testing::ReadFileBytes(argv[1]);
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::string magic;
  pdf417::testing::GreyImage image;
  int maximum = 0;
  in >> magic >> image.width >> image.height >> maximum;
  if (magic != "P5" || maximum != 255 || image.width <= 0 || image.height <= 0) return 2;
  const std::size_t start = static_cast<std::size_t>(in.tellg()) + 1;
  const std::size_t count = static_cast<std::size_t>(image.width) * image.height;
  if (bytes.size() < start + count) return 2;
  image.pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                      bytes.begin() + static_cast<std::ptrdiff_t>(start + count));
  const auto message = pdf417::testing::DecodePdf417(image);
  if (!message) return 1;
  for (std::uint8_t byte : *message) std::printf("%02x", byte);
  std::printf("\n");
  return 0;
}
