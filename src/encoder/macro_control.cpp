// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "encoder/macro_control.h"

#include <algorithm>
#include <array>

#include "encoder/codeword_values.h"
#include "encoder/compaction_planner.h"
#include "encoder/numeric_compaction.h"
#include "encoder/text_compaction.h"

namespace pdf417 {
namespace {

// Checks a macro control block and writes it as codewords. IsValidMacroControl holds the checks;
// AppendMacroControl repeats none of them and subtracts '0' from the file ID's characters as they
// come, so the check has to pass first. Optional fields that are not set are left out, and the
// terminator adds a single codeword at the end.
constexpr std::uint16_t kFieldFileName = 0;
constexpr std::uint16_t kFieldSegmentCount = 1;

// Five digits, leading zeros kept, as the standard's two-codeword fields.
void AppendFiveDigits(int value, std::vector<std::uint16_t>& out) {
  std::array<std::uint8_t, 5> digits{};
  for (int i = 4; i >= 0; --i, value /= 10) digits[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>('0' + value % 10);
  // Five digits make 5 / 3 + 1 = 2 codewords whatever the value: 7 becomes 00007, then 100007 with
  // the 1 in front, which is 111 and 107 in base 900.
  AppendNumeric(digits, out);
}

std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

bool IsValidMacroControl(const MacroControl& macro) {
  if (macro.segmentIndex < 0 || macro.segmentIndex >= kMaxMacroSegments) return false;
  if (macro.fileId.empty() || macro.fileId.size() % 3 != 0) return false;
  for (std::size_t i = 0; i < macro.fileId.size(); i += 3) {
    const auto group = Bytes(macro.fileId).subspan(i, 3);
    if (!std::all_of(group.begin(), group.end(), IsDigit)) return false;
    // A group is written as one codeword, and 900 and up are reserved for latches and other
    // control codewords.
    if ((group[0] - '0') * 100 + (group[1] - '0') * 10 + (group[2] - '0') > 899) return false;
  }
  // The index counts from 0, so index 4 needs a count of at least 5.
  if (macro.segmentCount != 0 && (macro.segmentCount <= macro.segmentIndex || macro.segmentCount > kMaxMacroSegments))
    return false;
  const auto name = Bytes(macro.fileName);
  return std::all_of(name.begin(), name.end(), IsTextByte);
}

void AppendMacroControl(const MacroControl& macro, std::vector<std::uint16_t>& out) {
  out.push_back(kMacroBegin);
  AppendFiveDigits(macro.segmentIndex, out);
  for (std::size_t i = 0; i < macro.fileId.size(); i += 3) {
    const auto* d = macro.fileId.data() + i;
    out.push_back(static_cast<std::uint16_t>((d[0] - '0') * 100 + (d[1] - '0') * 10 + (d[2] - '0')));
  }
  if (!macro.fileName.empty()) {
    out.push_back(kMacroOptionalField);
    out.push_back(kFieldFileName);
    PlanCompaction(Bytes(macro.fileName), PlannerModes::kTextOnly, &out);
  }
  if (macro.segmentCount > 0) {
    out.push_back(kMacroOptionalField);
    out.push_back(kFieldSegmentCount);
    AppendFiveDigits(macro.segmentCount, out);
  }
  if (macro.last) out.push_back(kMacroTerminator);
}

}  // namespace pdf417
