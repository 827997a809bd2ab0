// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "render/module_grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/patterns.h"
#include "support/widths.h"

namespace pdf417 {
namespace {

using testing::ModulesOfWidths;
using testing::WidthsOf;

std::string RowText(const ModuleGrid& grid, int row) {
  std::string text;
  for (int m = 0; m < grid.rowModules; ++m) text += grid.Module(row, m) ? '1' : '0';
  return text;
}

SymbolCodewords Symbol(int rows, int columns, const std::vector<std::uint16_t>& codewords) {
  SymbolCodewords symbol;
  symbol.rowCount = rows;
  symbol.columnCount = columns;
  symbol.codewordCount = rows * columns;
  for (std::size_t i = 0; i < codewords.size(); ++i) symbol.codewords[i] = codewords[i];
  return symbol;
}

// Rows written from the symbol's structure: start 81111113, the row
// indicators of the standard's formulas, the codewords from their row's
// cluster, stop 711311121 or the compact form's one-module bar.
struct GoldenRow {
  const char* name;
  int rows, columns, level;
  bool compact;
  std::vector<std::uint16_t> codewords;
  int row;
  std::vector<std::string> widths;  // each pattern's element widths, left to right
};

class ModuleGridRows : public ::testing::TestWithParam<GoldenRow> {};

TEST_P(ModuleGridRows, AreTheStandardsPatterns) {
  const GoldenRow& c = GetParam();
  ModuleGrid grid;
  BuildModuleGrid(Symbol(c.rows, c.columns, c.codewords), c.level, c.compact, grid);
  std::string expected;
  for (const std::string& w : c.widths) expected += ModulesOfWidths(w);
  ASSERT_EQ(grid.rowModules, static_cast<int>(expected.size()));
  EXPECT_EQ(RowText(grid, c.row), expected);
  // Nothing past the row's last module.
  const std::uint64_t* words = grid.Row(c.row);
  for (int m = grid.rowModules; m < 64 * ModuleGrid::kWordsPerRow; ++m) {
    ASSERT_EQ(words[m / 64] >> (63 - m % 64) & 1, 0u) << "module " << m;
  }
}

// Known entries: cluster 0 value 0 is 31111136 and 928 is 21514112; cluster 3
// value 0 is 51111125; cluster 6 value 0 is 21111155 and 928 is 33611111.
INSTANTIATE_TEST_SUITE_P(
    Golden, ModuleGridRows,
    ::testing::Values(
        // r = 3, c = 1, L = 1: row 0 LRI = (r-1)/3 = 0, RRI = c-1 = 0.
        GoldenRow{"row0", 3, 1, 1, false, {928, 0, 0}, 0, {"81111113", "31111136", "21514112", "31111136", "711311121"}},
        // Row 1 (cluster 3): LRI = 3L + (r-1)%3 = 5, RRI = (r-1)/3 = 0.
        GoldenRow{"row1", 3, 1, 1, false, {928, 0, 0}, 1,
                  {"81111113", WidthsOf(kClusterPatterns[1][5]), "51111125", "51111125", "711311121"}},
        // Row 2 (cluster 6): LRI = c-1 = 0, RRI = 3L + (r-1)%3 = 5; data 0.
        GoldenRow{"row2", 3, 1, 1, false, {928, 0, 0}, 2,
                  {"81111113", "21111155", "21111155", WidthsOf(kClusterPatterns[2][5]), "711311121"}},
        // Compact, two columns: start, LRI, data, then only the terminator bar.
        GoldenRow{"compact", 3, 2, 0, true, {928, 928, 0, 0, 0, 0}, 0,
                  {"81111113", "31111136", "21514112", "21514112", "11"}},
        GoldenRow{"compactRow2", 3, 2, 0, true, {0, 0, 0, 0, 928, 928}, 2,
                  {"81111113", WidthsOf(kClusterPatterns[2][1]), "33611111", "33611111", "11"}}),
    [](const ::testing::TestParamInfo<GoldenRow>& row) { return std::string(row.param.name); });

TEST(ModuleGrid, WidestSymbolFillsItsWords) {
  std::vector<std::uint16_t> codewords(30 * 30, 0);
  ModuleGrid grid;
  BuildModuleGrid(Symbol(30, 30, codewords), 8, false, grid);
  EXPECT_EQ(grid.rowModules, 579);
  for (int row = 0; row < 30; ++row) {
    int runs = 0;
    ForEachBarRun(grid, row, [&](int, int) { ++runs; });
    EXPECT_EQ(runs, 4 * 33 + 5) << "four bars a pattern, five in the stop pattern; row " << row;
  }
  EXPECT_EQ(RowText(grid, 29).substr(579 - 18), ModulesOfWidths("711311121"));
}

TEST(ForEachBarRun, RunsAcrossWordBoundaries) {
  std::uint64_t words[3] = {0x8000000000000003ull, 0xFFFFFFFFFFFFFFFFull, 0x8000000000000000ull};
  std::vector<std::pair<int, int>> runs;
  ForEachBarRun(words, 190, [&](int from, int to) { runs.emplace_back(from, to); });
  EXPECT_EQ(runs, (std::vector<std::pair<int, int>>{{0, 1}, {62, 129}}));
  runs.clear();
  ForEachBarRun(words, 100, [&](int from, int to) { runs.emplace_back(from, to); });
  EXPECT_EQ(runs, (std::vector<std::pair<int, int>>{{0, 1}, {62, 100}})) << "cut at the row's end";
}

}  // namespace
}  // namespace pdf417
