// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "encoder/encode_message.h"

#include <span>

#include "encoder/byte_compaction.h"
#include "encoder/codeword_values.h"
#include "encoder/error_correction.h"

namespace pdf417 {

// Encodes a message in byte compaction into the fixed codeword array of a symbol. It first looks
// for dimensions that hold the needed codewords, then fills the array from the front with
// descriptor, latch, data and pads. ComputeErrorCorrection has to come last, because it reads
// everything before its k tail codewords.
bool EncodeMessage(SymbolSettings& settings, SymbolCodewords& symbol) {
  const auto message = settings.Message();
  const int t = settings.ecParameter;
  const long k = ErrorCorrectionCount(t);

  int c = settings.columns;
  if (c < 1 || c > kMaxColumns) c = settings.columns = 1;

  const long length = static_cast<long>(message.size());
  const long dataCount = static_cast<long>(ByteCodewordCount(message.size()));
  const long needed = dataCount + k + 2;  // with the length descriptor and the latch

  long r = 0;
  // Columns are added until the rows fit: 11 needed codewords in 3 columns give 4 rows, 12
  // positions and so one pad.
  for (;; ++c) {
    r = (needed + c - 1) / c;
    if (r < kMinRows) { r = kMinRows; break; }
    if (r <= kMaxRows) break;
  }
  if (r <= settings.minimumRows) r = settings.minimumRows;

  const long n = c * r;
  settings.columns = c;
  symbol.columnCount = c;
  symbol.rowCount = static_cast<std::int32_t>(r);
  symbol.codewordCount = static_cast<std::int32_t>(n);
  if (n > kMaxCodewords) return false;

  std::uint16_t* cw = symbol.codewords.data();
  // Counts itself, latch, data and pads: 12 - 4 = 8.
  cw[0] = static_cast<std::uint16_t>(n - k);
  cw[1] = length % 6 == 0 ? kLatchByteSix : kLatchByte;
  CompactBytes(message, cw + 2);
  for (long i = 2 + dataCount; i < n - k; ++i) cw[i] = kPadCodeword;
  ComputeErrorCorrection(t, std::span<std::uint16_t>(cw, static_cast<std::size_t>(n)));
  return true;
}

}  // namespace pdf417
