// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The largest message of each kind that one symbol holds at each
// error-correction level, as EncodeData measures it (automatic modes, any
// column count): the table of docs/capacity.md.
//
//   pdf417_capacity_table
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "encoder/encode_data.h"
#include "encoder/error_correction.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Digits; capitals and spaces; a sentence of both cases, digits and
// punctuation; random bytes. Each a prefix of one long sample.
Bytes Sample(int kind) {
  std::mt19937 random(1);
  const std::string sentence = "Invoice 2024-118: 3 boxes, 12.5 kg; ship to J. Smith, 42 Elm St. ";
  Bytes sample(4000);
  for (std::size_t i = 0; i < sample.size(); ++i) {
    switch (kind) {
      case 0: sample[i] = static_cast<std::uint8_t>('0' + random() % 10); break;
      case 1: sample[i] = static_cast<std::uint8_t>(random() % 7 == 0 ? ' ' : 'A' + random() % 26); break;
      case 2: sample[i] = static_cast<std::uint8_t>(sentence[i % sentence.size()]); break;
      default: sample[i] = static_cast<std::uint8_t>(random()); break;
    }
  }
  return sample;
}

bool Fits(const Bytes& sample, std::size_t length, int level) {
  pdf417::EncodeRequest request;
  request.data = std::span(sample).first(length);
  request.ecLevel = level;
  pdf417::SymbolCodewords symbol;
  return pdf417::EncodeData(request, symbol).status == pdf417::EncodeStatus::kOk;
}

std::size_t Largest(const Bytes& sample, int level) {
  std::size_t low = 0, high = sample.size();  // Fits(low), not Fits(high)
  while (high - low > 1) {
    const std::size_t mid = (low + high) / 2;
    (Fits(sample, mid, level) ? low : high) = mid;
  }
  return low;
}

}  // namespace

int main() {
  std::printf("| Level | EC codewords | Data codewords | Digits | Capitals | Mixed text | Bytes |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  Bytes samples[4];
  for (int kind = 0; kind < 4; ++kind) samples[kind] = Sample(kind);
  for (int level = 0; level <= 8; ++level) {
    const int ec = pdf417::ErrorCorrectionCodewords(level);
    std::printf("| %d | %d | %d |", level, ec, 928 - 1 - ec);
    for (const Bytes& sample : samples) std::printf(" %zu |", Largest(sample, level));
    std::printf("\n");
  }
  return 0;
}
