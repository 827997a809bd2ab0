// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "encoder/macro_sequence.h"

#include <algorithm>

#include "encoder/byte_compaction.h"
#include "encoder/compaction_planner.h"
#include "encoder/eci.h"
#include "encoder/macro_control.h"
#include "encoder/micro_encode.h"
#include "encoder/numeric_compaction.h"
#include "encoder/symbol_dimensions.h"
#include "encoder/text_compaction.h"

namespace pdf417 {
namespace {

// Cuts data into segments that each fit one symbol and encodes them with their control blocks.
// MakeRules works out how many codewords a symbol offers, and CutSegment uses that to take the
// longest fitting prefix of a window. Counting, the splitter and the in-memory sequence share
// these two functions, so the same input and settings are cut at the same places. That is what
// lets the count from a first pass be written into the symbols of a second.
MacroControl ControlFor(const MacroOptions& options, int index, long count, bool last) {
  MacroControl control;
  control.segmentIndex = index;
  control.fileId = options.fileId;
  control.fileName = options.fileName;
  control.segmentCount = options.segmentCount ? static_cast<int>(count) : 0;
  control.last = last;
  return control;
}

// What is the same for every cut of one sequence.
struct CutRules {
  EncodeRequest settings;
  int blockLength = 0;   // the control block of a symbol that is not the last
  int mostData = -1;     // data and control block that one symbol holds, -1: none
  EncodeResult invalid;  // kOk, or why nothing can be cut
};

CutRules MakeRules(const EncodeRequest& request, const MacroOptions& options) {
  CutRules rules;
  rules.settings = request;
  rules.settings.data = {};
  rules.settings.macro = nullptr;
  SymbolCodewords unused;
  if (EncodeData(rules.settings, unused).status == EncodeStatus::kInvalidRequest) {
    rules.invalid.status = EncodeStatus::kInvalidRequest;
    return rules;
  }
  // The block's length depends on neither the index nor the count.
  const MacroControl sample = ControlFor(options, 0, kMaxMacroSegments, false);
  if (!IsValidMacroControl(sample)) {
    rules.invalid.status = EncodeStatus::kInvalidMacro;
    return rules;
  }
  std::vector<std::uint16_t> block;
  AppendMacroControl(sample, block);
  // Every symbol repeats the ECI, which weighs as the block does.
  rules.blockLength = static_cast<int>(block.size()) + EciCodewordCount(request.eci);
  for (int d = kMaxCodewords; d >= 0 && rules.mostData < 0; --d) {
    SymbolShape layout;
    if (ChooseLayout(rules.settings, d, false, layout).status == EncodeStatus::kOk) rules.mostData = d;
  }
  if (request.micro) rules.mostData = MicroMostData(request.columns, request.microRows);
  return rules;
}

// The length of the character at the start of `rest` in the double-byte
// sets, by their lead bytes: Shift_JIS (ECI 20), Big5 (28), GB 2312 (29),
// EUC-KR (30), and GB 18030 (32), whose four-byte form has a digit second.
std::size_t CharacterLength(int eci, std::span<const std::uint8_t> rest) {
  const std::uint8_t lead = rest[0];
  if (eci == 20) return (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC) ? 2 : 1;
  if (lead < 0x81 || lead == 0xFF) return 1;
  if (eci == 32 && rest.size() > 1 && rest[1] >= '0' && rest[1] <= '9') return 4;
  return 2;
}

// `length` cut back to the end of a character where the ECI's set says
// where characters end, so that a symbol read alone shows whole characters;
// as it is where that would leave nothing. A segment starts at a character.
std::size_t WholeCharacters(int eci, std::span<const std::uint8_t> window, std::size_t length) {
  std::size_t whole = length;
  if (length >= window.size()) return length;
  if (eci == 26) {
    while (whole > 0 && (window[whole] & 0xC0) == 0x80) --whole;
  } else if (eci == 25 || eci == 33) {
    // Whole code units, and not between the two of a surrogate pair.
    whole &= ~std::size_t{1};
    const std::size_t high = eci == 25 ? 0 : 1;
    if (whole >= 2 && whole + high < window.size() && (window[whole + high] & 0xFC) == 0xDC) whole -= 2;
  } else if (eci == 20 || eci == 28 || eci == 29 || eci == 30 || eci == 32) {
    std::size_t at = 0;
    for (std::size_t next = 0; next <= length; next += CharacterLength(eci, window.subspan(next))) {
      at = next;
      if (next == window.size()) break;
    }
    whole = at;
  }
  return whole > 0 ? whole : length;
}

struct Cut {
  EncodeResult result;
  std::size_t length = 0;
  bool last = false;
};

// The next segment of `window`, which starts at `offset` in the input and
// holds all that remains when `atEnd`, else at least kMacroWindow bytes.
Cut CutSegment(const CutRules& rules, std::span<const std::uint8_t> window, bool atEnd, std::size_t offset) {
  Cut cut;
  const Compaction compaction = rules.settings.compaction;
  // A byte that the compaction cannot carry ends what may be cut.
  if (compaction == Compaction::kText || compaction == Compaction::kNumeric) {
    const auto carried = compaction == Compaction::kText ? IsTextByte : IsDigit;
    const auto bad = std::find_if_not(window.begin(), window.end(), carried);
    if (bad == window.begin() && bad != window.end()) {
      cut.result.status = EncodeStatus::kNotEncodable;
      cut.result.badOffset = offset;
      return cut;
    }
    if (bad != window.end()) {
      window = window.first(static_cast<std::size_t>(bad - window.begin()));
      atEnd = false;
    }
  }
  const long limit = std::max(-1, rules.mostData - rules.blockLength);
  std::vector<std::size_t> costs;
  switch (compaction) {
    case Compaction::kAuto:
    case Compaction::kText:
      PlanPrefixCosts(window, compaction == Compaction::kText ? PlannerModes::kTextOnly : PlannerModes::kAll,
                      static_cast<std::size_t>(std::max(0L, limit)), costs);
      break;
    default:
      for (std::size_t i = 0; i <= window.size(); ++i) {
        costs.push_back(1 + (compaction == Compaction::kByte ? ByteCodewordCount(i) : NumericCodewordCount(i)));
        if (static_cast<long>(costs.back()) > limit) break;
      }
  }
  // MicroPDF417 latches text too at its first codeword: one more at most
  // than from text Alpha.
  if (rules.settings.micro && (compaction == Compaction::kAuto || compaction == Compaction::kText)) {
    for (std::size_t i = 1; i < costs.size(); ++i) ++costs[i];
  }
  auto fits = [&](std::size_t length, int extra) {
    return length < costs.size() && static_cast<long>(costs[length]) + rules.blockLength + extra <= rules.mostData;
  };
  if (atEnd && fits(window.size(), 1)) {
    cut.length = window.size();
    cut.last = true;
    return cut;
  }
  std::size_t length = 0;
  while (length + 1 < costs.size() && fits(length + 1, 0)) ++length;
  if (atEnd && length == window.size()) --length;  // the last symbol keeps a byte
  length = WholeCharacters(rules.settings.eci, window, length);
  if (length == 0) {
    // Not even one byte: say what it would need.
    const int needed = static_cast<int>(std::min<std::size_t>(costs.size() > 1 ? costs[1] : costs[0], kMaxCodewords)) +
                       rules.blockLength;
    SymbolShape layout;
    cut.result = ChooseLayout(rules.settings, needed, false, layout);
    cut.result.status = EncodeStatus::kTooLong;
    return cut;
  }
  cut.length = length;
  return cut;
}

// Drops the `start` bytes consumed at the front of `buffer` and reads until
// kMacroWindow bytes are ahead or the input ends.
void TopUp(std::vector<std::uint8_t>& buffer, std::size_t& start, bool& atEnd, const MacroReader& read) {
  buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(start));
  start = 0;
  // Repeats because a reader may return less than asked. A full window is not read past, so atEnd
  // can still be false when nothing follows; the cut is the same, as no symbol holds a whole
  // window.
  while (!atEnd && buffer.size() < kMacroWindow) {
    const std::size_t have = buffer.size();
    buffer.resize(kMacroWindow);
    const std::size_t got = std::min(read(buffer.data() + have, kMacroWindow - have), kMacroWindow - have);
    buffer.resize(have + got);
    if (got == 0) atEnd = true;
  }
}

MacroCount TooMany(long symbols) {
  MacroCount count;
  count.result.status = EncodeStatus::kTooLong;
  count.symbols = symbols;
  return count;
}

}  // namespace

MacroCount CountMacroSymbols(const EncodeRequest& settings, const MacroOptions& options, const MacroReader& read) {
  const CutRules rules = MakeRules(settings, options);
  MacroCount count;
  if (rules.invalid.status != EncodeStatus::kOk) {
    count.result = rules.invalid;
    return count;
  }
  std::vector<std::uint8_t> buffer;
  std::size_t start = 0, offset = 0;
  bool atEnd = false;
  for (;;) {
    TopUp(buffer, start, atEnd, read);
    const Cut cut = CutSegment(rules, buffer, atEnd, offset);
    if (cut.result.status != EncodeStatus::kOk) {
      count.result = cut.result;
      return count;
    }
    // One past the most is enough to refuse: an endless stream ends here.
    if (++count.symbols > kMaxMacroSegments) return TooMany(count.symbols);
    // start is a position in the buffer that TopUp resets, so it is assigned; offset adds up over
    // the input, for badOffset.
    start = cut.length;
    offset += cut.length;
    if (cut.last) break;
  }
  return count;
}

MacroCount CountMacroSymbols(const EncodeRequest& settings, const MacroOptions& options,
                             std::span<const std::uint8_t> data) {
  // Captured by reference, so the position lasts from one read to the next; once it reaches the
  // end, n is 0 and TopUp sees the end of input.
  std::size_t at = 0;
  return CountMacroSymbols(settings, options, [&](std::uint8_t* buffer, std::size_t size) {
    const std::size_t n = std::min(size, data.size() - at);
    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(at), n, buffer);
    at += n;
    return n;
  });
}

MacroSplitter::MacroSplitter(const EncodeRequest& settings, MacroOptions options, MacroReader read, long segmentCount)
    : settings_(settings), options_(std::move(options)), read_(std::move(read)), segmentCount_(segmentCount) {}

EncodeResult MacroSplitter::Next(SymbolCodewords& symbol) {
  EncodeResult result;
  // After the end or a failure neither reader nor symbol is touched, so a failure is reported only
  // once and callers have to look at Done().
  if (done_) return result;
  const CutRules rules = MakeRules(settings_, options_);
  // With 3 symbols counted, index 3 is refused here, and so is index 0 with the default count of
  // 0.
  if (rules.invalid.status != EncodeStatus::kOk || (options_.segmentCount && segmentCount_ <= index_)) {
    done_ = true;
    result.status = rules.invalid.status != EncodeStatus::kOk ? rules.invalid.status : EncodeStatus::kInvalidMacro;
    return result;
  }
  TopUp(buffer_, start_, atEnd_, read_);
  const Cut cut = CutSegment(rules, buffer_, atEnd_, offset_);
  if (cut.result.status != EncodeStatus::kOk) {
    done_ = true;
    return cut.result;
  }
  // The count was made on the same input: the last symbol must come last.
  if (options_.segmentCount && cut.last != (index_ + 1 == segmentCount_)) {
    done_ = true;
    result.status = EncodeStatus::kInvalidMacro;
    return result;
  }
  const MacroControl control = ControlFor(options_, index_, segmentCount_, cut.last);
  EncodeRequest request = settings_;
  // data points into buffer_ and macro at a local, so the request must not be used after this
  // call.
  request.data = std::span(buffer_).first(cut.length);
  request.macro = &control;
  result = EncodeData(request, symbol);
  if (result.status != EncodeStatus::kOk) {
    done_ = true;
    return result;
  }
  // Copied because the next TopUp erases these bytes from buffer_.
  last_.assign(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(cut.length));
  start_ = cut.length;
  offset_ += cut.length;
  ++index_;
  done_ = cut.last;
  return result;
}

// Keeps only a view of the data, so the caller's bytes have to outlive the object for Segment and
// Encode. The constructor stores where each segment ends and encodes none of them.
MacroSequence::MacroSequence(const EncodeRequest& settings, MacroOptions options, std::span<const std::uint8_t> data)
    : settings_(settings), options_(std::move(options)), data_(data) {
  const CutRules rules = MakeRules(settings_, options_);
  if (rules.invalid.status != EncodeStatus::kOk) {
    status_ = rules.invalid;
    return;
  }
  std::size_t at = 0;
  for (;;) {
    const std::size_t rest = data.size() - at;
    const bool atEnd = rest <= kMacroWindow;
    const Cut cut = CutSegment(rules, data.subspan(at, std::min(rest, kMacroWindow)), atEnd, at);
    if (cut.result.status != EncodeStatus::kOk) {
      status_ = cut.result;
      // A failed cut leaves Count() at 0, not at the segments found before it.
      ends_.clear();
      return;
    }
    at += cut.length;
    ends_.push_back(at);
    if (cut.last) break;
  }
  if (ends_.size() > static_cast<std::size_t>(kMaxMacroSegments)) status_.status = EncodeStatus::kTooLong;
}

std::span<const std::uint8_t> MacroSequence::Segment(int index) const {
  const std::size_t begin = index == 0 ? 0 : ends_[static_cast<std::size_t>(index - 1)];
  return data_.subspan(begin, ends_[static_cast<std::size_t>(index)] - begin);
}

MacroControl MacroSequence::Control(int index) const {
  return ControlFor(options_, index, Count(), index + 1 == Count());
}

// Changes no member, so a symbol can be encoded again or out of order; the index alone decides its
// bytes and whether it gets the terminator.
EncodeResult MacroSequence::Encode(int index, SymbolCodewords& symbol) const {
  if (status_.status != EncodeStatus::kOk) return status_;
  if (index < 0 || index >= Count()) return {EncodeStatus::kInvalidRequest};
  const MacroControl control = Control(index);
  EncodeRequest request = settings_;
  request.data = Segment(index);
  request.macro = &control;
  return EncodeData(request, symbol);
}

}  // namespace pdf417
