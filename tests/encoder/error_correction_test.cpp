// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "encoder/error_correction.h"

#include <gtest/gtest.h>

#include <vector>

namespace pdf417 {
namespace {

std::vector<std::uint16_t> WithErrorCorrection(int t, std::vector<std::uint16_t> data) {
  data.resize(data.size() + ErrorCorrectionCount(t));
  ComputeErrorCorrection(t, data);
  return {data.end() - ErrorCorrectionCount(t), data.end()};
}

TEST(ErrorCorrection, StandardVectors) {
  struct Case { const char* name; int t; std::vector<std::uint16_t> data, expected; };
  const Case cases[] = {
      {"level 1", 0, {5, 453, 178, 121, 239}, {452, 327, 657, 619}},
      {"default symbol", 2, {4, 901, 49, 50},
       {110, 481, 324, 317, 642, 719, 286, 831, 836, 125, 223, 404, 806, 130, 241, 278}},
      {"abcdef", 2, {8, 924, 163, 179, 507, 603, 522, 900},
       {847, 187, 446, 581, 730, 653, 413, 130, 876, 198, 353, 491, 10, 814, 424, 790}},
      {"zero state", 0, {2, 924}, {187, 105, 748, 42}},
  };
  for (const Case& c : cases) EXPECT_EQ(WithErrorCorrection(c.t, c.data), c.expected) << c.name;
}

// Read with the first codeword as the highest power, data * x^k minus the
// remainder is a multiple of g(x): a whole symbol vanishes at every root 3^j.
TEST(ErrorCorrection, SymbolsVanishAtEveryRootOfTheGenerator) {
  for (int t = 0; t <= 7; ++t) {
    std::vector<std::uint16_t> symbol(16 + ErrorCorrectionCount(t));
    for (std::size_t i = 0; i < 16; ++i) symbol[i] = static_cast<std::uint16_t>((i * 37 + t) % 929);
    ComputeErrorCorrection(t, symbol);
    int root = 1;
    for (int j = 1; j <= ErrorCorrectionCount(t); ++j) {
      root = root * 3 % 929;
      int value = 0;
      for (std::uint16_t cw : symbol) value = (value * root + cw) % 929;
      ASSERT_EQ(value, 0) << "t=" << t << " root 3^" << j;
    }
  }
}

}  // namespace
}  // namespace pdf417
