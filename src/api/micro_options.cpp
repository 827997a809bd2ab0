// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "api/micro_options.h"

#include "encoder/micro_dimensions.h"

namespace pdf417 {
namespace {

// "11, 14, 17, 20, 24 or 28": the row counts of a column count.
std::string RowCounts(int columns) {
  // The newest count waits in last until another one follows it, so the final count can be joined
  // with " or ". For 11, 14 and 17, list ends as "11, 14" and last as "17", giving "11, 14 or 17".
  std::string list, last;
  for (const MicroSize& size : kMicroSizes) {
    if (size.columns != columns) continue;
    if (!last.empty()) list += (list.empty() ? "" : ", ") + last;
    last = std::to_string(size.rows);
  }
  return list.empty() ? last : list + " or " + last;
}

}  // namespace

std::string MicroOptionConflict(const Options& o) {
  if (o.compact) return "compact does not apply to MicroPDF417, which has no stop pattern to leave out";
  if (o.minimumRows != kMinRows) return "min-rows does not apply to MicroPDF417; rows picks one of its sizes";
  // -1 stands for auto, the one setting that asks nothing of the symbol.
  if (o.ecLevel != -1) {
    return "ec-level does not apply to MicroPDF417: each of its sizes has its own number of error-correction codewords";
  }
  if (o.columns > kMicroMaxColumns) {
    return "columns: " + std::to_string(o.columns) + " is not 1 to 4 or auto, as MicroPDF417 takes";
  }
  if (o.rows > 0 && o.columns == 0) return "rows: MicroPDF417 needs columns 1 to 4 with rows";
  // The checks above leave columns at 1 to 4 here, so RowCounts has a real column count to list
  // sizes for.
  if (o.rows > 0 && !FindMicroSize(o.columns, o.rows)) {
    return "rows: MicroPDF417 of " + std::to_string(o.columns) + (o.columns == 1 ? " column" : " columns") +
           " has " + RowCounts(o.columns) + " rows, not " + std::to_string(o.rows);
  }
  return "";
}

// Columns or rows left at 0 were not asked for, so the message leaves them out. The hint about
// macro is dropped once that option is on.
std::string MicroTooLong(const Options& o, const EncodeResult& result) {
  std::string where = "MicroPDF417";
  if (o.columns > 0) where += " of " + std::to_string(o.columns) + (o.columns == 1 ? " column" : " columns");
  if (o.rows > 0) where += " and " + std::to_string(o.rows) + " rows";
  return std::to_string(result.dataCodewords) + " data codewords needed, " + std::to_string(result.maxDataCodewords) +
         " at most in " + where + (o.macro ? "" : "; the macro option spreads the data over a sequence");
}

std::string RowsTooLong(const Options& o, const EncodeResult& result) {
  // The level comes from the result, since the one in the options may still be -1 for auto.
  return std::to_string(result.dataCodewords) + " data codewords needed, " + std::to_string(result.maxDataCodewords) +
         " at most in " + std::to_string(o.rows) + " rows at error-correction level " + std::to_string(result.ecLevel);
}

}  // namespace pdf417
