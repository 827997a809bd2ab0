// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "encoder/error_correction.h"

#include <array>
#include <cstddef>

namespace pdf417 {
namespace {

constexpr int kLevels = 8;                          // t = 0 ... 7 can fit a symbol
constexpr std::size_t kMaxDataCodewords = 928 - 2;  // what level 0 leaves
constexpr int TableOffset(int t) { return (4 << t) - 4; }  // tables packed one after another
constexpr int kTableSize = TableOffset(kLevels);    // 4 + 8 + ... + 512

// g(x) = (x - 3)(x - 3^2) ... (x - 3^k) mod 929, the generator polynomials of
// ISO/IEC 15438 (error-correction levels 1 to 8), coefficients lowest order first.
constexpr std::array<std::uint16_t, kTableSize> BuildCoefficients() {
  std::array<std::uint16_t, kTableSize> table{};
  for (int t = 0; t < kLevels; ++t) {
    const int k = 4 << t;
    std::array<int, 513> g{};  // g[j]: coefficient of x^j
    g[0] = 1;
    int root = 1;
    for (int degree = 1; degree <= k; ++degree) {
      root = root * 3 % kPrime;
      // Multiply by (x - root): each coefficient takes the one below it.
      for (int j = degree; j >= 1; --j) g[j] = (g[j - 1] + kPrime - root * g[j] % kPrime) % kPrime;
      g[0] = (kPrime - root * g[0] % kPrime) % kPrime;
    }
    for (int j = 0; j < k; ++j) table[TableOffset(t) + j] = static_cast<std::uint16_t>(g[j]);
  }
  return table;
}

constexpr std::array<std::uint16_t, kTableSize> kCoefficients = BuildCoefficients();

static_assert(kCoefficients[0] == 522 && kCoefficients[1] == 568 && kCoefficients[2] == 723 &&
                  kCoefficients[3] == 809,
              "level 1 of ISO/IEC 15438");

// Level 0: (x - 3)(x - 9) = x^2 - 12x + 27.
constexpr std::array<std::uint16_t, 2> kLevelZeroCoefficients{27, kPrime - 12};

// The k remainder registers are a window onto `w`, w[s] the lowest power:
// shifting them up by one is moving the window down by one, onto a slot that
// is still 0, so each codeword adds one term to every register in place, a
// loop without dependences between its steps that the compiler vectorises
// when k is a constant.
// Only the feedback term needs reducing at each step. A register gains
// 929 * 929 - t1 * a[j], at most 929^2, per codeword and holds the sum of at
// most k such terms, below 512 * 929^2 < 2^32: the registers are reduced
// once, at the end, to the same values as with a reduction per step.
// Few registers stay in machine registers, shifted up by one a codeword;
// register j then holds at most j + 1 unreduced terms.
template <int K>
void RemainderInRegisters(const std::uint16_t* a, std::span<std::uint16_t> symbol) {
  const std::size_t dataCount = symbol.size() - K;
  std::array<std::uint32_t, K> r{};
  for (std::size_t i = 0; i < dataCount; ++i) {
    const std::uint32_t t1 = (symbol[i] + r[K - 1]) % kPrime;
    for (int j = K - 1; j > 0; --j) r[j] = r[j - 1] + kPrime * kPrime - t1 * a[j];
    r[0] = kPrime * kPrime - t1 * a[0];
  }
  for (int m = 0; m < K; ++m) {
    const std::uint32_t v = r[K - 1 - m] % kPrime;
    symbol[dataCount + m] = static_cast<std::uint16_t>(v == 0 ? 0 : kPrime - v);
  }
}

template <int K>
void Remainder(const std::uint16_t* a, std::span<std::uint16_t> symbol) {
  if constexpr (K <= 8) {
    return RemainderInRegisters<K>(a, symbol);
  }
  const std::size_t dataCount = symbol.size() - K;
  std::array<std::uint32_t, kMaxDataCodewords + 512> w{};
  std::size_t s = dataCount;
  for (std::size_t i = 0; i < dataCount; ++i) {
    const std::uint32_t t1 = (symbol[i] + w[s + K - 1]) % kPrime;
    std::uint32_t* r = &w[--s];
    for (int j = 0; j < K; ++j) r[j] += kPrime * kPrime - t1 * a[j];
  }
  for (int m = 0; m < K; ++m) {
    const std::uint32_t r = w[s + K - 1 - m] % kPrime;
    symbol[dataCount + m] = static_cast<std::uint16_t>(r == 0 ? 0 : kPrime - r);
  }
}

}  // namespace

void ComputeErrorCorrection(int ecParameter, std::span<std::uint16_t> symbol) {
  const std::uint16_t* a = &kCoefficients[TableOffset(ecParameter)];
  switch (ecParameter) {
    case 0: return Remainder<4>(a, symbol);
    case 1: return Remainder<8>(a, symbol);
    case 2: return Remainder<16>(a, symbol);
    case 3: return Remainder<32>(a, symbol);
    case 4: return Remainder<64>(a, symbol);
    case 5: return Remainder<128>(a, symbol);
    case 6: return Remainder<256>(a, symbol);
    default: return Remainder<512>(a, symbol);
  }
}

void ComputeLevelErrorCorrection(int level, std::span<std::uint16_t> symbol) {
  if (level == 0) return Remainder<2>(kLevelZeroCoefficients.data(), symbol);
  ComputeErrorCorrection(level - 1, symbol);
}

}  // namespace pdf417
