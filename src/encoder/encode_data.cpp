// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "encoder/encode_data.h"

#include <algorithm>

#include "encoder/byte_compaction.h"
#include "encoder/codeword_values.h"
#include "encoder/compaction_planner.h"
#include "encoder/eci.h"
#include "encoder/error_correction.h"
#include "encoder/macro_control.h"
#include "encoder/micro_encode.h"
#include "encoder/numeric_compaction.h"
#include "encoder/symbol_dimensions.h"
#include "encoder/text_compaction.h"

namespace pdf417 {
namespace {

// No symbol carries more than about three bytes a codeword (digits in
// numeric compaction): longer data is only counted, never laid out.
constexpr std::size_t kMostBytesInASymbol = 3 * kMaxCodewords;

// Covers the fields of an ordinary symbol only: microRows is not looked at, as micro requests
// leave EncodeData before this check, and the macro block has its own. A NaN row height fails too,
// because its comparison with 0 is false.
bool IsValidRequest(const EncodeRequest& request) {
  return request.ecLevel >= -1 && request.ecLevel <= 8 && request.columns >= 0 &&
         request.columns <= kMaxColumns && request.minimumRows >= kMinRows &&
         request.minimumRows <= kMaxRows && request.rowHeightModules > 0 && request.eci >= kNoEci &&
         request.eci <= kMaxEci;
}

EncodeResult NotEncodable(std::size_t offset) {
  EncodeResult result;
  result.status = EncodeStatus::kNotEncodable;
  result.badOffset = offset;
  return result;
}

}  // namespace

// Appends to `out` and keeps what is there, which lets EncodeData put the ECI in front. With a
// null `out` the codewords are only counted.
EncodeResult CompactData(std::span<const std::uint8_t> data, Compaction compaction,
                         std::vector<std::uint16_t>* out) {
  EncodeResult result;
  std::size_t count = 0;
  switch (compaction) {
    case Compaction::kAuto:
      count = PlanCompaction(data, PlannerModes::kAll, out);
      break;
    case Compaction::kText: {
      // The check runs before the planner because kTextOnly requires text bytes throughout; on
      // failure `out` has not been touched.
      const auto bad = std::find_if_not(data.begin(), data.end(), IsTextByte);
      if (bad != data.end()) return NotEncodable(static_cast<std::size_t>(bad - data.begin()));
      count = PlanCompaction(data, PlannerModes::kTextOnly, out);
      break;
    }
    case Compaction::kNumeric: {
      const auto bad = std::find_if_not(data.begin(), data.end(), IsDigit);
      if (bad != data.end()) return NotEncodable(static_cast<std::size_t>(bad - data.begin()));
      // The 1 is the latch, which is pushed below and is not part of NumericCodewordCount.
      count = 1 + NumericCodewordCount(data.size());
      if (out) {
        out->push_back(kLatchNumeric);
        AppendNumeric(data, *out);
      }
      break;
    }
    case Compaction::kByte:
      // As the exports write it: the latch even for no bytes at all.
      count = 1 + ByteCodewordCount(data.size());
      if (out) {
        // The latch depends on whether the bytes fill whole groups of six: 12 bytes take
        // kLatchByteSix, 13 take kLatchByte, and no bytes count as whole groups.
        out->push_back(data.size() % 6 == 0 ? kLatchByteSix : kLatchByte);
        // Kept as an index, since the resize may move the buffer and leave an earlier pointer
        // dangling.
        const std::size_t at = out->size();
        out->resize(at + ByteCodewordCount(data.size()));
        CompactBytes(data, out->data() + at);
      }
      break;
  }
  // The cap of 2^30 fits an int and leaves room for EncodeData to add the ECI codewords without
  // overflow.
  result.dataCodewords = static_cast<int>(std::min<std::size_t>(count, 1u << 30));
  return result;
}

EncodeResult EncodeData(const EncodeRequest& request, SymbolCodewords& symbol) {
  if (request.micro) return EncodeMicroData(request, request.microRows, symbol);
  if (!IsValidRequest(request)) return {EncodeStatus::kInvalidRequest};
  // Checked before AppendMacroControl is called on the block further down.
  if (request.macro && !IsValidMacroControl(*request.macro)) return {EncodeStatus::kInvalidMacro};

  // The ECI comes first: every reader starts a symbol in text Alpha and is
  // still there after it, so the data's plan from the start stays the fewest.
  std::vector<std::uint16_t> data;
  AppendEci(request.eci, data);
  const bool layOut = request.data.size() <= kMostBytesInASymbol;
  // Data too long for any symbol passes a null `out`, so `data` then holds at most the ECI while
  // the count is still complete for the result.
  EncodeResult compacted = CompactData(request.data, request.compaction, layOut ? &data : nullptr);
  if (compacted.status != EncodeStatus::kOk) return compacted;
  compacted.dataCodewords += EciCodewordCount(request.eci);
  std::vector<std::uint16_t> macro;
  // Kept apart from `data` because the pad codewords go between the two.
  if (request.macro) AppendMacroControl(*request.macro, macro);
  const long dataCount = static_cast<long>(compacted.dataCodewords) + static_cast<long>(macro.size());

  SymbolShape layout;
  EncodeResult result = ChooseLayout(request, static_cast<int>(std::min<long>(dataCount, 1L << 30)), true, layout);
  // Without the layOut test, a symbol could be built from a `data` that lacks its codewords.
  // Returning here also leaves `symbol` unchanged.
  if (result.status != EncodeStatus::kOk || !layOut) {
    result.status = EncodeStatus::kTooLong;
    return result;
  }

  const int n = layout.columns * layout.rows;
  const int k = ErrorCorrectionCodewords(layout.ecLevel);
  std::uint16_t* cw = symbol.codewords.data();
  // The length descriptor counts itself, the data, the pads and the macro block, but not the error
  // correction.
  cw[0] = static_cast<std::uint16_t>(n - k);
  std::copy(data.begin(), data.end(), cw + 1);
  // The macro block ends right before the error correction, so padding stops where it starts. With
  // n = 30, k = 8, 15 data and 4 macro codewords, data fills 1 ... 15, pads 16 and 17, macro 18
  // ... 21. This relies on the layout having room for all of them.
  const auto padEnd = cw + (n - k) - static_cast<long>(macro.size());
  std::fill(cw + 1 + data.size(), padEnd, kPadCodeword);
  std::copy(macro.begin(), macro.end(), padEnd);
  // Has to come last: it reads the first n - k codewords, pads and macro included, and writes the
  // final k in place.
  ComputeLevelErrorCorrection(layout.ecLevel, std::span<std::uint16_t>(cw, static_cast<std::size_t>(n)));
  symbol.codewordCount = n;
  symbol.columnCount = layout.columns;
  symbol.rowCount = layout.rows;
  return result;
}

}  // namespace pdf417
