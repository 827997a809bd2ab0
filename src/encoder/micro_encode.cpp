// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "encoder/micro_encode.h"

#include <algorithm>
#include <array>
#include <vector>

#include "encoder/byte_compaction.h"
#include "encoder/codeword_values.h"
#include "encoder/compaction_planner.h"
#include "encoder/eci.h"
#include "encoder/error_correction.h"
#include "encoder/macro_control.h"
#include "encoder/numeric_compaction.h"

namespace pdf417 {
namespace {

// More bytes than the largest symbol holds in any compaction (digits, about
// three to a codeword): longer data is only counted.
constexpr std::size_t kMostMicroBytes = 3 * kMicroMaxDataCodewords + 3;

// The generator polynomial's coefficients for k codewords, lowest order
// first, without the leading 1.
std::array<std::uint32_t, kMicroMaxEcCodewords> Generator(int k) {
  std::array<std::uint32_t, kMicroMaxEcCodewords + 1> g{};
  g[0] = 1;
  std::uint32_t root = 1;
  for (int i = 1; i <= k; ++i) {
    root = root * 3 % kPrime;
    // g *= (x - root)
    for (int j = i; j > 0; --j) g[j] = (g[j - 1] + (kPrime - root) * g[j]) % kPrime;
    g[0] = (kPrime - root) * g[0] % kPrime;
  }
  std::array<std::uint32_t, kMicroMaxEcCodewords> a{};
  std::copy_n(g.begin(), k, a.begin());
  return a;
}

bool IsLatch(std::uint16_t codeword) {
  return codeword == kLatchByte || codeword == kLatchByteSix || codeword == kLatchNumeric;
}

// The codewords of `data` after a run that fills whole groups of its mode:
// the planner's plan of lead + data less the lead's codewords, with the
// latch in front again when the plan carries the lead's run on into data.
std::vector<std::uint16_t> PlanAfter(std::span<const std::uint8_t> data, std::uint8_t leadByte,
                                     std::size_t leadBytes, std::size_t leadCodewords) {
  std::vector<std::uint8_t> led(leadBytes, leadByte);
  led.insert(led.end(), data.begin(), data.end());
  std::vector<std::uint16_t> plan;
  PlanCompaction(led, PlannerModes::kAll, &plan);
  // The plan less the lead, with the lead's latch in front again when the
  // lead's mode goes on: built in place, in one piece.
  const bool latchAgain = plan[leadCodewords] < kLatchText;
  const std::uint16_t latch = plan[0];
  if (latchAgain && leadCodewords == 0) {
    plan.insert(plan.begin(), latch);
    return plan;
  }
  const std::size_t drop = latchAgain ? leadCodewords - 1 : leadCodewords;
  plan.erase(plan.begin(), plan.begin() + static_cast<long>(drop));
  if (latchAgain) plan.front() = latch;
  return plan;
}

// The fewest data codewords for `data` from the start of a MicroPDF417
// symbol, where every mode costs its latch, text's 900 included.
//
// From text Alpha the planner counts text first as free, numeric and bytes
// first at their latch. Its best plan is then the best here when it begins
// with a latch; when it begins in text, 900 and that plan cost one more, and
// a plan as cheap as the planner's may still begin with numeric or bytes.
// Those plans the planner finds behind a lead that leaves it where a latch
// would: six bytes that text cannot carry (924 and five codewords; a byte
// run that goes on costs no second latch) and 44 digits (902 and fifteen).
// The cheapest of the three plans is the least there is.
std::vector<std::uint16_t> PlanMicro(std::span<const std::uint8_t> data) {
  std::vector<std::uint16_t> best;
  if (data.empty()) return best;
  PlanCompaction(data, PlannerModes::kAll, &best);
  if (IsLatch(best.front())) return best;
  best.insert(best.begin(), kLatchText);
  if (auto other = PlanAfter(data, 0x80, 6, 6); other.size() < best.size()) best = std::move(other);
  // Without a digit first, a numeric start is no plan at all.
  if (!IsDigit(data.front())) return best;
  if (auto other = PlanAfter(data, '0', kNumericGroupDigits, 16); other.size() < best.size()) best = std::move(other);
  return best;
}

}  // namespace

void ComputeMicroErrorCorrection(int k, std::span<std::uint16_t> symbol) {
  const auto a = Generator(k);
  const std::size_t dataCount = symbol.size() - static_cast<std::size_t>(k);
  std::array<std::uint32_t, kMicroMaxEcCodewords> r{};
  for (std::size_t i = 0; i < dataCount; ++i) {
    const std::uint32_t t = (symbol[i] + r[static_cast<std::size_t>(k - 1)]) % kPrime;
    for (int j = k - 1; j > 0; --j) r[j] = (r[j - 1] + kPrime - t * a[j] % kPrime) % kPrime;
    r[0] = (kPrime - t * a[0] % kPrime) % kPrime;
  }
  for (int m = 0; m < k; ++m) {
    const std::uint32_t v = r[static_cast<std::size_t>(k - 1 - m)];
    symbol[dataCount + static_cast<std::size_t>(m)] = static_cast<std::uint16_t>(v == 0 ? 0 : kPrime - v);
  }
}

int MicroMostData(int columns, int rows) {
  int most = 0;
  for (const MicroSize& size : kMicroSizes) {
    if ((columns == 0 || size.columns == columns) && (rows == 0 || size.rows == rows)) {
      most = std::max(most, size.DataCodewords());
    }
  }
  return most;
}

EncodeResult CompactMicroData(std::span<const std::uint8_t> data, Compaction compaction,
                              std::vector<std::uint16_t>* out) {
  EncodeResult result;
  if (compaction == Compaction::kAuto && data.size() <= kMostMicroBytes) {
    std::vector<std::uint16_t> plan = PlanMicro(data);
    result.dataCodewords = static_cast<int>(plan.size());
    if (out && out->empty()) {
      *out = std::move(plan);
    } else if (out) {
      out->insert(out->end(), plan.begin(), plan.end());
    }
    return result;
  }
  const std::size_t at = out ? out->size() : 0;
  result = CompactData(data, compaction, out);
  if (result.status != EncodeStatus::kOk) return result;
  // Text, unlike numeric and bytes, starts without its latch in PDF417.
  if (!data.empty() && (compaction == Compaction::kText || compaction == Compaction::kAuto)) {
    ++result.dataCodewords;
    if (out) out->insert(out->begin() + static_cast<long>(at), kLatchText);
  }
  return result;
}

EncodeResult EncodeMicroData(const EncodeRequest& request, int rows, SymbolCodewords& symbol) {
  if (request.ecLevel != -1 || request.minimumRows != kMinRows || request.columns < 0 ||
      request.columns > kMicroMaxColumns || request.rowHeightModules <= 0 || rows < 0 ||
      (rows > 0 && request.columns == 0) || (rows > 0 && !FindMicroSize(request.columns, rows)) ||
      request.eci < kNoEci || request.eci > kMaxEci) {
    return {EncodeStatus::kInvalidRequest};
  }
  if (request.macro && !IsValidMacroControl(*request.macro)) return {EncodeStatus::kInvalidMacro};

  // The ECI comes first, before the first latch, as the symbol starts: the
  // mode after it is still byte compaction, so the latch follows as it
  // would at the start, and the data's plan from the start stays the fewest.
  std::vector<std::uint16_t> data;
  AppendEci(request.eci, data);
  const bool layOut = request.data.size() <= kMostMicroBytes;
  EncodeResult result = CompactMicroData(request.data, request.compaction, layOut ? &data : nullptr);
  if (result.status != EncodeStatus::kOk) return result;
  long count = static_cast<long>(result.dataCodewords) + EciCodewordCount(request.eci);
  std::vector<std::uint16_t> macro;
  if (request.macro) AppendMacroControl(*request.macro, macro);
  count += static_cast<long>(macro.size());

  result.dataCodewords = static_cast<int>(std::min<long>(count, 1L << 30));
  result.ecLevel = 0;
  result.maxDataCodewords = MicroMostData(request.columns, rows);
  const MicroSize* size = ChooseMicroSize(result.dataCodewords, request.columns, rows, request.rowHeightModules);
  if (!size || !layOut) {
    result.status = EncodeStatus::kTooLong;
    return result;
  }

  const int n = size->Codewords();
  const int dataEnd = size->DataCodewords();
  std::uint16_t* cw = symbol.codewords.data();
  std::copy(data.begin(), data.end(), cw);
  const auto padEnd = cw + dataEnd - static_cast<long>(macro.size());
  std::fill(cw + data.size(), padEnd, kPadCodeword);
  std::copy(macro.begin(), macro.end(), padEnd);
  ComputeMicroErrorCorrection(size->ecCodewords, std::span<std::uint16_t>(cw, static_cast<std::size_t>(n)));
  symbol.codewordCount = n;
  symbol.columnCount = size->columns;
  symbol.rowCount = size->rows;
  return result;
}

}  // namespace pdf417
