// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// Every request in byte compaction, laid out as EncodeMessage lays it out;
// asked for text or numeric compaction, it checks that the data would fit it.
#include "encoder/encode_data.h"

#include <algorithm>

#include "encoder/error_correction.h"

namespace pdf417 {
namespace {

constexpr std::uint16_t kPad = 900;
constexpr std::uint16_t kLatchByte = 901;     // byte compaction, length not a multiple of 6
constexpr std::uint16_t kLatchByteSix = 924;  // byte compaction, length a multiple of 6

// The smallest level the standard recommends for a number of data codewords.
int RecommendedLevel(std::uint64_t dataCodewords) {
  if (dataCodewords <= 40) return 2;
  if (dataCodewords <= 160) return 3;
  if (dataCodewords <= 320) return 4;
  return 5;
}

int EcCount(int level) { return 2 << level; }

// What text compaction can carry without a shift to bytes: printable ASCII,
// tab, line feed and carriage return. Numeric carries digits only.
bool Carries(Compaction compaction, std::uint8_t byte) {
  if (compaction == Compaction::kNumeric) return byte >= '0' && byte <= '9';
  if (compaction == Compaction::kText) {
    return (byte >= 32 && byte <= 126) || byte == '\t' || byte == '\n' || byte == '\r';
  }
  return true;
}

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

// Level 0's two codewords, which the tables behind ComputeErrorCorrection do
// not hold: the generator is (x - 3)(x - 9).
void ComputeLevelZero(std::span<std::uint16_t> symbol) {
  constexpr std::uint32_t a[2] = {27, 917};
  const std::size_t dataCount = symbol.size() - 2;
  std::uint32_t r0 = 0, r1 = 0;
  for (std::size_t i = 0; i < dataCount; ++i) {
    const std::uint32_t t1 = (symbol[i] + r1) % kPrime;
    r1 = (r0 + kPrime * kPrime - t1 * a[1]) % kPrime;
    r0 = (kPrime * kPrime - t1 * a[0]) % kPrime;
  }
  symbol[dataCount] = static_cast<std::uint16_t>(r1 == 0 ? 0 : kPrime - r1);
  symbol[dataCount + 1] = static_cast<std::uint16_t>(r0 == 0 ? 0 : kPrime - r0);
}

// Rows for `needed` codewords in c columns, as EncodeMessage settles them.
std::int64_t RowsFor(std::int64_t needed, int c, int minimumRows) {
  std::int64_t r = std::max<std::int64_t>((needed + c - 1) / c, kMinRows);
  return std::max<std::int64_t>(r, minimumRows);
}

bool Fits(std::int64_t needed, int c, int minimumRows) {
  const std::int64_t r = RowsFor(needed, c, minimumRows);
  return r <= kMaxRows && r * c <= kMaxCodewords;
}

// Without a column count asked for: the fewest columns that keep the symbol
// no taller than it is wide, or failing that the fewest that fit at all.
int ChooseColumns(std::int64_t needed, int minimumRows, double rowHeightModules) {
  for (int c = 1; c <= kMaxColumns; ++c) {
    const std::int64_t r = RowsFor(needed, c, minimumRows);
    if (Fits(needed, c, minimumRows) && static_cast<double>(r) * rowHeightModules <= 17.0 * c + 69) return c;
  }
  for (int c = 1; c <= kMaxColumns; ++c) {
    if (Fits(needed, c, minimumRows)) return c;
  }
  return kMaxColumns;
}

}  // namespace

EncodeResult EncodeData(const EncodeRequest& request, SymbolCodewords& symbol) {
  EncodeResult result;
  const auto data = request.data;
  if (request.compaction == Compaction::kText || request.compaction == Compaction::kNumeric) {
    const auto bad = std::find_if(data.begin(), data.end(), [&](std::uint8_t byte) {
      return !Carries(request.compaction, byte);
    });
    if (bad != data.end()) {
      result.status = EncodeStatus::kNotEncodable;
      result.badOffset = static_cast<std::size_t>(bad - data.begin());
      return result;
    }
  }

  // 64 bits and saturated, so that any size, however absurd, is counted.
  const std::uint64_t length = data.size();
  const std::uint64_t dataCount = std::min<std::uint64_t>(5 * (length / 6) + length % 6, 1u << 30);
  const std::uint64_t withHeader = dataCount + 2;  // the length descriptor and the latch
  const int level = request.ecLevel >= 0 ? request.ecLevel : RecommendedLevel(withHeader);
  const int k = EcCount(level);
  result.ecLevel = level;
  result.dataCodewords = static_cast<int>(withHeader);
  result.maxDataCodewords = kMaxCodewords - k;
  if (withHeader > static_cast<std::uint64_t>(result.maxDataCodewords)) {
    result.status = EncodeStatus::kTooLong;
    return result;
  }

  const std::int64_t needed = static_cast<std::int64_t>(withHeader) + k;
  int c = request.columns >= 1 && request.columns <= kMaxColumns
              ? request.columns
              : ChooseColumns(needed, request.minimumRows, request.rowHeightModules);
  std::int64_t r = 0;
  for (;; ++c) {
    r = (needed + c - 1) / c;
    if (r < kMinRows) { r = kMinRows; break; }
    if (r <= kMaxRows || c == kMaxColumns) break;
  }
  r = std::max<std::int64_t>(r, request.minimumRows);
  const std::int64_t n = c * r;
  if (r > kMaxRows || n > kMaxCodewords) {
    // Only the minimum rows can push a symbol that fits past the largest one.
    result.status = EncodeStatus::kTooLong;
    result.maxDataCodewords = static_cast<int>(
        std::max<std::int64_t>(0, std::min<std::int64_t>(kMaxCodewords, c * std::int64_t{kMaxRows}) - k));
    return result;
  }

  symbol.columnCount = c;
  symbol.rowCount = static_cast<std::int32_t>(r);
  symbol.codewordCount = static_cast<std::int32_t>(n);
  std::uint16_t* cw = symbol.codewords.data();
  cw[0] = static_cast<std::uint16_t>(n - k);
  cw[1] = length % 6 == 0 ? kLatchByteSix : kLatchByte;
  CompactBytes(data, cw + 2);
  for (std::int64_t i = 2 + static_cast<std::int64_t>(dataCount); i < n - k; ++i) cw[i] = kPad;
  const std::span<std::uint16_t> all(cw, static_cast<std::size_t>(n));
  if (level == 0) {
    ComputeLevelZero(all);
  } else {
    ComputeErrorCorrection(level - 1, all);
  }
  return result;
}

}  // namespace pdf417
