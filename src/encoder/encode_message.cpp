// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "encoder/encode_message.h"

#include <span>

#include "encoder/error_correction.h"

namespace pdf417 {
namespace {

constexpr std::uint16_t kPad = 900;
constexpr std::uint16_t kLatchByte = 901;     // byte compaction, length not a multiple of 6
constexpr std::uint16_t kLatchByteSix = 924;  // byte compaction, length a multiple of 6

// Six bytes as five base-900 digits, then one codeword per remaining byte.
void CompactBytes(std::span<const std::uint8_t> bytes, std::uint16_t* out) {
  std::size_t i = 0;
  for (; i + 6 <= bytes.size(); i += 6) {
    std::uint64_t v = 0;
    for (int b = 0; b < 6; ++b) v = v << 8 | bytes[i + b];
    for (int digit = 4; digit >= 0; --digit) {
      out[digit] = static_cast<std::uint16_t>(v % 900);
      v /= 900;
    }
    out += 5;
  }
  for (; i < bytes.size(); ++i) *out++ = bytes[i];
}

}  // namespace

bool EncodeMessage(SymbolSettings& settings, SymbolCodewords& symbol) {
  const auto message = settings.Message();
  const int t = settings.ecParameter;
  const long k = ErrorCorrectionCount(t);

  int c = settings.columns;
  if (c < 1 || c > kMaxColumns) c = settings.columns = 1;

  const long length = static_cast<long>(message.size());
  const long dataCount = 5 * (length / 6) + length % 6;
  const long needed = dataCount + k + 2;  // with the length descriptor and the latch

  long r = 0;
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
  cw[0] = static_cast<std::uint16_t>(n - k);
  cw[1] = length % 6 == 0 ? kLatchByteSix : kLatchByte;
  CompactBytes(message, cw + 2);
  for (long i = 2 + dataCount; i < n - k; ++i) cw[i] = kPad;
  ComputeErrorCorrection(t, std::span<std::uint16_t>(cw, static_cast<std::size_t>(n)));
  return true;
}

}  // namespace pdf417
