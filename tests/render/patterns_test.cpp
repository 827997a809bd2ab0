// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "render/patterns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "support/widths.h"

namespace pdf417 {
namespace {

using testing::WidthsOf;

// Checks the pattern tables and the row indicator formulas against the structure of the symbol.
// Patterns are turned into element widths, first for a few known entries and then for every value
// of all three tables. The indicator tests work through a small symbol and then the upper bound.
TEST(ClusterPatterns, KnownPatterns) {
  struct Case { const char* name; std::uint32_t pattern; const char* widths; };
  const Case cases[] = {
      {"start pattern", kStartPattern, "81111113"},
      {"cluster 0, entry 0", kClusterPatterns[0][0], "31111136"},
      {"cluster 0, entry 928", kClusterPatterns[0][928], "21514112"},
      {"cluster 3, entry 0", kClusterPatterns[1][0], "51111125"},
      {"cluster 3, entry 928", kClusterPatterns[1][928], "12621221"},
      {"cluster 6, entry 0", kClusterPatterns[2][0], "21111155"},
      {"cluster 6, entry 928", kClusterPatterns[2][928], "33611111"},
  };
  for (const Case& c : cases) EXPECT_EQ(WidthsOf(c.pattern), c.widths) << c.name;
  // The stop patterns are not 17 modules long, so their lengths are passed along.
  EXPECT_EQ(WidthsOf(kStopPattern, kStopModules), "711311121");
  EXPECT_EQ(WidthsOf(kCompactStopPattern, kCompactStopModules), "11");
}

// Each table is identified by the cluster number the standard defines from the
// bar widths, and its 929 patterns are distinct.
TEST(ClusterPatterns, EveryEntryBelongsToItsCluster) {
  for (int table = 0; table < 3; ++table) {
    std::set<std::uint32_t> seen;
    for (int value = 0; value < kCodewordValues; ++value) {
      const std::uint32_t pattern = kClusterPatterns[table][value];
      const std::string w = WidthsOf(pattern);
      ASSERT_EQ(w.size(), 8u) << table << "/" << value;
      int modules = 0;
      for (char digit : w) {
        ASSERT_GE(digit, '1');
        ASSERT_LE(digit, '6');
        modules += digit - '0';
      }
      ASSERT_EQ(modules, 17);
      ASSERT_EQ(pattern >> 16, 1u) << "starts with a bar";
      const int e1 = w[0] - '0', e3 = w[2] - '0', e5 = w[4] - '0', e7 = w[6] - '0';
      // Adding 9 keeps the remainder from going negative: 21111155 gives 2 - 1 + 1 - 5 = -3, then
      // 6, the cluster of table 2. The sum of 17 checked above keeps the difference at -9 or more.
      ASSERT_EQ((e1 - e3 + e5 - e7 + 9) % 9, 3 * table) << table << "/" << value;
      seen.insert(pattern);
    }
    EXPECT_EQ(seen.size(), 929u);
  }
}

TEST(RowIndicators, TenRowsTwoColumnsLevelThree) {
  // The formulas rotate every three rows and add 30 per group. Row 0 has (10 - 1) / 3 = 3 on the
  // left and 2 - 1 = 1 on the right; row 3 has 33 and 31.
  const int expected[6][2] = {{3, 1}, {9, 3}, {1, 9}, {33, 31}, {39, 33}, {31, 39}};
  for (int row = 0; row < 6; ++row) {
    EXPECT_EQ(LeftRowIndicator(row, 10, 2, 3), expected[row][0]) << row;
    EXPECT_EQ(RightRowIndicator(row, 10, 2, 3), expected[row][1]) << row;
  }
}

TEST(RowIndicators, LargestSymbolStaysInRange) {
  int largest = 0;
  for (int row = 0; row < 90; ++row) {
    largest = std::max({largest, LeftRowIndicator(row, 90, 30, 8), RightRowIndicator(row, 90, 30, 8)});
  }
  EXPECT_EQ(largest, 899);
  // Row 87 is in group 29: 30 * 29 + 89 / 3 = 899, below the 929 codeword values.
  EXPECT_EQ(LeftRowIndicator(87, 90, 30, 8), 899);
}

}  // namespace
}  // namespace pdf417
