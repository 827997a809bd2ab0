// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The rows option of full-size symbols: exactly the count asked for, the
// columns widened to reach it, an error where 30 columns are not enough.
#include "encoder/exact_rows.h"

#include <gtest/gtest.h>

#include <string>

namespace pdf417 {
namespace {

TEST(EncodeDataWithRows, ExactlyTheRowsAskedFor) {
  struct Case {
    const char* name;
    std::string data;
    int columns;
    int rows;
    EncodeStatus status;
  };
  const Case cases[] = {
      {"three rows widen the auto columns", std::string(100, 'a'), 0, 3, EncodeStatus::kOk},
      {"ninety rows of a short message", "Hello", 0, 90, EncodeStatus::kOk},
      {"columns asked for are widened", std::string(300, 'a'), 2, 20, EncodeStatus::kOk},
      {"more than three rows of 30 columns hold", std::string(244, 'A'), 0, 3,
       EncodeStatus::kTooLong},
      {"a row count outside 3 to 90", "x", 0, 91, EncodeStatus::kInvalidRequest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EncodeRequest request;
    request.data = {reinterpret_cast<const std::uint8_t*>(c.data.data()), c.data.size()};
    request.columns = c.columns;
    SymbolCodewords symbol;
    const EncodeResult result = EncodeDataWithRows(request, c.rows, symbol);
    EXPECT_EQ(result.status, c.status);
    if (c.status == EncodeStatus::kOk) {
      EXPECT_EQ(symbol.rowCount, c.rows);
      EXPECT_GE(symbol.columnCount, c.columns);
      // Not one column more than the data needs.
      const int total = result.dataCodewords + (2 << result.ecLevel);
      EXPECT_LT((symbol.columnCount - 1) * c.rows, std::max(total, 3 * c.rows)) << symbol.columnCount;
    }
  }
}

}  // namespace
}  // namespace pdf417
