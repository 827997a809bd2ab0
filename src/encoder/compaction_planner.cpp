// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "encoder/compaction_planner.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <memory>
#include <utility>

#include "encoder/byte_compaction.h"
#include "encoder/codeword_values.h"
#include "encoder/numeric_compaction.h"
#include "encoder/text_compaction.h"

namespace pdf417 {
namespace {

// States: text in sub-mode s with an even (q = 0) or odd number of values so
// far; numeric with j digits in the current group (0: just latched); byte
// with j bytes in the current group of six (0: just latched).
constexpr int kNumericBase = 2 * kTextSubModes;
constexpr int kByteBase = kNumericBase + static_cast<int>(kNumericGroupDigits) + 1;
constexpr int kStates = kByteBase + 7;

constexpr int TextState(int subMode, int odd) { return 2 * subMode + odd; }
constexpr bool IsTextState(int state) { return state < kNumericBase; }
constexpr int SubModeOf(int state) { return state / 2; }
constexpr int OddOf(int state) { return state % 2; }

// How a byte of the data was taken.
enum Kind : std::uint8_t { kDirect, kPunctShift, kAlphaShift, kByteShift, kDigit, kByteValue };

// Codewords first; among paths of as many codewords, the one with the fewest
// text values (latches, shifts, pads) wins, so that no latch is written that
// the packing happens to make free.
using Cost = std::uint64_t;
constexpr int kCodewordShift = 20;
constexpr Cost kCodeword = Cost{1} << kCodewordShift;
// Anything at or above it is unreached: the byte states move on without
// asking whether they were reached, and never climb far past it.
constexpr Cost kUnreached = std::numeric_limits<Cost>::max() / 2;
constexpr int kNumericStates = static_cast<int>(kNumericGroupDigits) + 1;

template <typename F>
void ForEachBit(std::uint64_t bits, F f) {
  while (bits) {
    f(std::countr_zero(bits));
    bits &= bits - 1;
  }
}

// The costs of the states at one position. The eight text and seven byte
// states are taken in loops of fixed length, unreached or not; the numeric
// states, of which a run of digits keeps only a few, have a mask of those
// reached (every other one costs kUnreached).
struct Row {
  std::array<Cost, 2 * kTextSubModes> text;
  std::array<Cost, kNumericStates> numeric;
  std::array<Cost, 7> bytes;
  std::uint64_t numericLive = 0;
  Row() {
    text.fill(kUnreached);
    numeric.fill(kUnreached);
    bytes.fill(kUnreached);
  }
};
static_assert(kStates <= 64, "a state fits the back-pointers' bytes");

// What `values` more text values cost from parity `odd`.
constexpr Cost TextCost(int odd, int values) {
  return static_cast<Cost>((odd + values + 1) / 2 - (odd + 1) / 2) * kCodeword + static_cast<Cost>(values);
}

// What the backward walk needs of one position. A numeric or byte state
// comes from the one before it in its group, or at the start of a group from
// the just latched or the full one; only the text states need a whole byte.
struct Trace {
  std::array<std::uint8_t, 2 * kTextSubModes> textFrom;  // the state (bits 0-2) and Kind (3-5) of the byte
  std::array<std::int8_t, 2 * kTextSubModes> textLatch;  // the state latched from, -1 for none
  std::int8_t numericLatch;  // the state the just-latched numeric state came from
  std::int8_t byteLatch;
  bool numericFromFull;  // numeric state 1 began a group after a full one
  bool byteFromSixth;
};
// Only the entries of states that were reached are ever read: none is
// cleared beforehand.

// The state before byte i and how the byte was taken, for a state after it
// (`trace` of position i + 1).
std::pair<int, Kind> CharFrom(const Trace& trace, int state) {
  if (IsTextState(state)) {
    const int how = trace.textFrom[static_cast<std::size_t>(state)];
    return {how & 7, static_cast<Kind>(how >> 3)};
  }
  if (state < kByteBase) {
    const int j = state - kNumericBase;
    return {kNumericBase + (j > 1 ? j - 1 : trace.numericFromFull ? kNumericStates - 1 : 0), kDigit};
  }
  const int j = state - kByteBase;
  return {kByteBase + (j > 1 ? j - 1 : trace.byteFromSixth ? 6 : 0), kByteValue};
}

// The state a latch at position i came from, or -1 (`trace` of position i).
int LatchFrom(const Trace& trace, int state) {
  if (IsTextState(state)) return trace.textLatch[static_cast<std::size_t>(state)];
  if (state == kNumericBase) return trace.numericLatch;
  if (state == kByteBase) return trace.byteLatch;
  return -1;
}

// Bit s: sub-mode s holds the byte; bit 4: the byte is a digit. The classes
// are all a position's work depends on.
constexpr std::array<std::uint8_t, 256> BuildByteClasses() {
  std::array<std::uint8_t, 256> classes{};
  for (int b = 0; b < 256; ++b) {
    unsigned mask = IsDigit(static_cast<std::uint8_t>(b)) ? 16u : 0u;
    for (int m = 0; m < kTextSubModes; ++m) {
      if (TextValue(static_cast<TextSubMode>(m), static_cast<std::uint8_t>(b)) >= 0) mask |= 1u << m;
    }
    classes[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(mask);
  }
  return classes;
}
constexpr auto kByteClasses = BuildByteClasses();

// Of the 32 possible classes only a few occur (eight): the planner's steps are
// built for those alone, in the order of their first byte, and a byte finds
// its step through its class's index in that list.
struct ClassList {
  std::array<std::uint8_t, 32> classes{};
  int count = 0;
};
constexpr ClassList BuildClassList() {
  ClassList list;
  for (const std::uint8_t c : kByteClasses) {
    bool seen = false;
    for (int k = 0; k < list.count; ++k) seen = seen || list.classes[static_cast<std::size_t>(k)] == c;
    if (!seen) list.classes[static_cast<std::size_t>(list.count++)] = c;
  }
  return list;
}
constexpr ClassList kClassList = BuildClassList();
constexpr int kByteClassCount = kClassList.count;

constexpr std::array<std::uint8_t, 256> BuildClassIndex() {
  std::array<std::uint8_t, 256> index{};
  for (std::size_t b = 0; b < 256; ++b) {
    for (int k = 0; k < kClassList.count; ++k) {
      if (kClassList.classes[static_cast<std::size_t>(k)] == kByteClasses[b]) index[b] = static_cast<std::uint8_t>(k);
    }
  }
  return index;
}
constexpr auto kClassIndex = BuildClassIndex();

// The latches inside text that one value takes, by sub-mode.
constexpr unsigned kOneValueLatches[kTextSubModes] = {0b0110, 0b0100, 0b1011, 0b0001};

// Runs a function template over 0 ... N - 1 with each index a constant, so
// that the text states' loops unroll into straight code.
template <int N, typename F>
constexpr void Unrolled(F f) {
  [&]<int... I>(std::integer_sequence<int, I...>) { (f.template operator()<I>(), ...); }(
      std::make_integer_sequence<int, N>{});
}

// One position: the latches before the byte (the states that switching
// modes or sub-modes reaches from `row` as the bytes before left it), then
// the byte's transitions into `next`. `here` and `there` are the traces of
// this position and the next; null when only the cost is wanted.
//
// Numeric is latched only before a digit. A latch inside text pays toward a
// sub-mode that holds the byte, or, after an odd count of values, as the
// value that completes the codeword before a shift to byte: later, it would
// start a codeword. Sources are taken in the order of their states and only
// a strictly cheaper path replaces a reached one, so that among paths of
// equal cost the same one is always kept.
template <unsigned kClass, bool kTextOnly, bool kTraced>
void Proceed(Row& row, Row& next, Trace* here, Trace* there) {
  constexpr unsigned kHolding = kClass & 15u;
  constexpr bool kDigitByte = (kClass & 16u) != 0;
  constexpr int kModes = kTextSubModes;
  Cost t[2 * kModes];
  std::int8_t latchFrom[2 * kModes];
  Unrolled<2 * kModes>([&]<int kState>() {
    t[kState] = row.text[kState];
    latchFrom[kState] = -1;
  });

  // The cheapest numeric state that may leave numeric (the first of the
  // cheapest: sources are taken in order).
  Cost numericCost = kUnreached;
  int numericFrom = 0;
  if constexpr (!kTextOnly) {
    ForEachBit(row.numericLive, [&](int j) {
      if (row.numeric[static_cast<std::size_t>(j)] < numericCost) numericCost = row.numeric[static_cast<std::size_t>(j)], numericFrom = j;
    });
  }

  // Numeric and byte back to text, each but the just latched.
  if constexpr (!kTextOnly) {
    if (numericCost + kCodeword < t[0]) {
      t[0] = numericCost + kCodeword;
      latchFrom[0] = static_cast<std::int8_t>(kNumericBase + numericFrom);
    }
    Unrolled<6>([&]<int kJ>() {
      const Cost c = row.bytes[kJ + 1] + kCodeword;
      if (c < t[0]) {
        t[0] = c;
        latchFrom[0] = static_cast<std::int8_t>(kByteBase + kJ + 1);
      }
    });
  }
  // Each sub-mode to each other by its shortest latch; a state reached only
  // by these latches latches no further.
  bool wasReached[2 * kModes];
  Unrolled<2 * kModes>([&]<int kState>() { wasReached[kState] = t[kState] < kUnreached; });
  Unrolled<2 * kModes>([&]<int kFrom>() {
    constexpr int kMode = SubModeOf(kFrom), kOdd = OddOf(kFrom);
    constexpr unsigned kTargets =
        (kHolding | (kOdd && !kTextOnly ? kOneValueLatches[kMode] : 0u)) & ~(1u << kMode);
    Unrolled<kModes>([&]<int kTo>() {
      if constexpr ((kTargets >> kTo & 1u) != 0) {
        constexpr int kValues = TextLatchBetween(static_cast<TextSubMode>(kMode), static_cast<TextSubMode>(kTo)).count;
        constexpr int kDst = TextState(kTo, (kOdd + kValues) % 2);
        const Cost c = (wasReached[kFrom] ? t[kFrom] : kUnreached) + TextCost(kOdd, kValues);
        if (c < t[kDst]) {
          t[kDst] = c;
          latchFrom[kDst] = static_cast<std::int8_t>(kFrom);
        }
      }
    });
  });

  if constexpr (!kTextOnly) {
    // Leaving text takes a pad value after an odd count of values.
    Cost textCost = kUnreached;
    int textFrom = 0;
    Unrolled<2 * kModes>([&]<int kState>() {
      const Cost c = t[kState] + kCodeword + static_cast<Cost>(OddOf(kState));
      if (c < textCost) textCost = c, textFrom = kState;
    });
    if constexpr (kDigitByte) {
      Cost best = textCost;
      int from = textFrom;
      Unrolled<6>([&]<int kJ>() {
        const Cost c = row.bytes[kJ + 1] + kCodeword;
        if (c < best) best = c, from = kByteBase + kJ + 1;
      });
      if (best < kUnreached) {
        row.numeric[0] = best;
        row.numericLive |= 1;
        if constexpr (kTraced) here->numericLatch = static_cast<std::int8_t>(from);
      }
    }
    Cost best = textCost;
    int from = textFrom;
    if (numericCost + kCodeword < best) best = numericCost + kCodeword, from = kNumericBase + numericFrom;
    if (best < kUnreached) {
      row.bytes[0] = best;
      if constexpr (kTraced) here->byteLatch = static_cast<std::int8_t>(from);
    }

    // Of the numeric states, and of the byte states, those a whole codeword
    // dearer than the cheapest of their kind (the one just latched included)
    // can never catch up: the rest of a numeric or byte run costs any two of
    // them at most one codeword apart.
    if (row.numericLive & ~std::uint64_t{1}) {
      const Cost cheapest = std::min(numericCost, row.numeric[0]);
      ForEachBit(row.numericLive, [&](int j) {
        const Cost c = row.numeric[static_cast<std::size_t>(j)];
        if (c >= cheapest + kCodeword) {
          row.numeric[static_cast<std::size_t>(j)] = kUnreached;
          row.numericLive &= ~(std::uint64_t{1} << j);
        }
      });
    }
    Cost cheapest = row.bytes[0];
    Unrolled<6>([&]<int kJ>() { cheapest = std::min(cheapest, row.bytes[kJ + 1]); });
    Unrolled<7>([&]<int kJ>() { row.bytes[kJ] = row.bytes[kJ] >= cheapest + kCodeword ? kUnreached : row.bytes[kJ]; });
  }
  if constexpr (kTraced) {
    Unrolled<2 * kModes>([&]<int kState>() { here->textLatch[kState] = latchFrom[kState]; });
  }

  // The byte itself, in text.
  Cost nt[2 * kModes];
  std::uint8_t charFrom[2 * kModes] = {};
  Kind kind[2 * kModes] = {};
  Unrolled<2 * kModes>([&]<int kState>() { nt[kState] = kUnreached; });
  Unrolled<2 * kModes>([&]<int kFrom>() {
    constexpr int kMode = SubModeOf(kFrom), kOdd = OddOf(kFrom);
    const Cost c = t[kFrom];
    auto reach = [&](int dst, Cost cost, Kind how) {
      if (c + cost < nt[dst]) {
        nt[dst] = c + cost;
        charFrom[dst] = static_cast<std::uint8_t>(kFrom);
        kind[dst] = how;
      }
    };
    if constexpr ((kHolding >> kMode & 1u) != 0) reach(TextState(kMode, 1 - kOdd), TextCost(kOdd, 1), kDirect);
    if constexpr ((kHolding & 8u) != 0 && kMode != 3) reach(kFrom, TextCost(kOdd, 2), kPunctShift);
    if constexpr ((kHolding & 1u) != 0 && kMode == 1) reach(kFrom, TextCost(kOdd, 2), kAlphaShift);
    // After a shift to byte the sub-mode holds, but a half codeword is padded
    // first, and in Punct the pad value is the latch to Alpha.
    if constexpr (!kTextOnly) reach(TextState(kMode == 3 && kOdd ? 0 : kMode, 0), 2 * kCodeword + kOdd, kByteShift);
  });
  Unrolled<2 * kModes>([&]<int kState>() { next.text[kState] = nt[kState]; });
  if constexpr (kTraced) {
    Unrolled<2 * kModes>([&]<int kState>() {
      there->textFrom[kState] = static_cast<std::uint8_t>(charFrom[kState] | kind[kState] << 3);
    });
  }
  if constexpr (kTextOnly) return;

  // In numeric: a codeword at the start of a group and after every third digit.
  ForEachBit(next.numericLive, [&](int j) { next.numeric[static_cast<std::size_t>(j)] = kUnreached; });
  next.numericLive = 0;
  if constexpr (kDigitByte) {
    ForEachBit(row.numericLive, [&](int j) {
      const int to = j == kNumericStates - 1 ? 1 : j + 1;
      const Cost c = row.numeric[static_cast<std::size_t>(j)] + (to == 1 || to % 3 == 0 ? kCodeword : 0);
      if (c < next.numeric[static_cast<std::size_t>(to)]) {
        next.numeric[static_cast<std::size_t>(to)] = c;
        next.numericLive |= std::uint64_t{1} << to;
        if constexpr (kTraced) {
          if (to == 1) there->numericFromFull = j != 0;
        }
      }
    });
  }

  // In byte: a codeword a byte but the sixth of a group, which the five
  // before it already paid for.
  const auto& b = row.bytes;
  const bool fromSixth = b[6] + kCodeword < b[0] + kCodeword;
  next.bytes[0] = kUnreached;
  next.bytes[1] = std::min((fromSixth ? b[6] : b[0]) + kCodeword, kUnreached);
  Unrolled<5>([&]<int kJ>() { next.bytes[kJ + 2] = std::min(b[kJ + 1] + (kJ + 1 == 5 ? 0 : kCodeword), kUnreached); });
  if constexpr (kTraced) there->byteFromSixth = fromSixth;
}

using ProceedFunction = void (*)(Row&, Row&, Trace*, Trace*);

template <bool kTextOnly, bool kTraced>
constexpr std::array<ProceedFunction, kByteClassCount> BuildProceedTable() {
  std::array<ProceedFunction, kByteClassCount> table{};
  Unrolled<kByteClassCount>([&]<int kIndex>() {
    table[kIndex] = &Proceed<kClassList.classes[kIndex], kTextOnly, kTraced>;
  });
  return table;
}

template <bool kTraced>
ProceedFunction ProceedFor(std::uint8_t byte, bool textOnly) {
  static constexpr auto kAll = BuildProceedTable<false, kTraced>();
  static constexpr auto kText = BuildProceedTable<true, kTraced>();
  return (textOnly ? kText : kAll)[kClassIndex[byte]];
}

// The cheapest state of a row (the first of the cheapest) and its cost.
std::pair<int, Cost> Cheapest(const Row& row) {
  int best = 0;
  Cost cost = row.text[0];
  for (int s = 1; s < 2 * kTextSubModes; ++s) {
    if (row.text[static_cast<std::size_t>(s)] < cost) best = s, cost = row.text[static_cast<std::size_t>(s)];
  }
  ForEachBit(row.numericLive, [&](int j) {
    if (row.numeric[static_cast<std::size_t>(j)] < cost) best = kNumericBase + j, cost = row.numeric[static_cast<std::size_t>(j)];
  });
  for (int j = 0; j < 7; ++j) {
    if (row.bytes[static_cast<std::size_t>(j)] < cost) best = kByteBase + j, cost = row.bytes[static_cast<std::size_t>(j)];
  }
  return {best, cost};
}

// One step of the path: the states from the one byte i - 1 left (chain[0])
// through the latches before byte i to the one byte i is taken from
// (chain[length - 1]), and how byte i is taken.
struct Step {
  std::array<std::uint8_t, 12> chain;
  std::uint8_t length;
  Kind kind;
};

// Writes the codewords of a path.
void Emit(std::span<const std::uint8_t> data, const std::vector<Step>& steps, std::vector<std::uint16_t>& out) {
  TextPacker text(out);
  int subMode = 0;  // the text sub-mode the decoder is in
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    const std::uint8_t byte = data[i];
    for (int e = 1; e < step.length; ++e) {
      const int a = step.chain[e - 1], b = step.chain[e];
      if (IsTextState(b)) {
        if (IsTextState(a)) {
          const TextLatch latch = TextLatchBetween(static_cast<TextSubMode>(SubModeOf(a)), static_cast<TextSubMode>(SubModeOf(b)));
          for (int v = 0; v < latch.count; ++v) text.Push(latch.values[v]);
        } else {
          out.push_back(kLatchText);
        }
        subMode = SubModeOf(b);
        continue;
      }
      text.Flush();
      if (b == kNumericBase) {
        out.push_back(kLatchNumeric);
        continue;
      }
      // A byte run: its latch says whether its length is a multiple of six.
      std::size_t end = i + 1;
      while (end < steps.size() && steps[end].length == 1 && steps[end].kind == kByteValue) ++end;
      out.push_back((end - i) % 6 == 0 ? kLatchByteSix : kLatchByte);
    }
    const int from = step.chain[step.length - 1];
    switch (step.kind) {
      case kDirect: text.Push(static_cast<std::uint8_t>(TextValue(static_cast<TextSubMode>(subMode), byte))); break;
      case kPunctShift:
        text.Push(kTextPunctShift);
        text.Push(static_cast<std::uint8_t>(TextValue(TextSubMode::kPunct, byte)));
        break;
      case kAlphaShift:
        text.Push(kTextAlphaShift);
        text.Push(static_cast<std::uint8_t>(TextValue(TextSubMode::kAlpha, byte)));
        break;
      case kByteShift:
        if (text.Odd() && subMode == 3) subMode = 0;
        text.Flush();
        out.push_back(kShiftByte);
        out.push_back(byte);
        break;
      default: {
        if (from != kNumericBase && from != kByteBase) break;  // written with its run
        std::size_t end = i + 1;
        while (end < steps.size() && steps[end].length == 1 && steps[end].kind == step.kind) ++end;
        const auto run = data.subspan(i, end - i);
        if (step.kind == kDigit) {
          AppendNumeric(run, out);
        } else {
          const std::size_t at = out.size();
          out.resize(at + ByteCodewordCount(run.size()));
          CompactBytes(run, out.data() + at);
        }
        break;
      }
    }
  }
  text.Flush();
}

}  // namespace

std::size_t PlanCompaction(std::span<const std::uint8_t> data, PlannerModes modes,
                           std::vector<std::uint16_t>* out) {
  const bool textOnly = modes == PlannerModes::kTextOnly;
  const std::size_t n = data.size();
  Row rows[2];
  Row* row = &rows[0];
  Row* next = &rows[1];
  row->text[0] = 0;
  if (!out) {
    for (std::size_t i = 0; i < n; ++i) {
      ProceedFor<false>(data[i], textOnly)(*row, *next, nullptr, nullptr);
      std::swap(row, next);
    }
    return static_cast<std::size_t>(Cheapest(*row).second >> kCodewordShift);
  }

  // traces[i]: how each state at position i was reached (latchFrom at i,
  // charFrom at i - 1).
  const std::unique_ptr<Trace[]> traces(new Trace[n + 1]);
  for (std::size_t i = 0; i < n; ++i) {
    ProceedFor<true>(data[i], textOnly)(*row, *next, &traces[i], &traces[i + 1]);
    std::swap(row, next);
  }
  const auto [last, total] = Cheapest(*row);
  int state = last;
  const std::size_t cost = static_cast<std::size_t>(total >> kCodewordShift);
  std::vector<Step> steps(n);
  for (std::size_t i = n; i-- > 0;) {
    Step& step = steps[i];
    const auto [from, kind] = CharFrom(traces[i + 1], state);
    step.kind = kind;
    state = from;
    std::array<std::uint8_t, 12> back{};
    std::uint8_t length = 0;
    back[length++] = static_cast<std::uint8_t>(state);
    for (int latch = LatchFrom(traces[i], state); latch >= 0; latch = LatchFrom(traces[i], state)) {
      state = latch;
      back[length++] = static_cast<std::uint8_t>(state);
    }
    step.length = length;
    for (int k = 0; k < length; ++k) step.chain[k] = back[length - 1 - k];
  }
  Emit(data, steps, *out);
  return cost;
}

void PlanPrefixCosts(std::span<const std::uint8_t> data, PlannerModes modes, std::size_t limit,
                     std::vector<std::size_t>& costs) {
  const bool textOnly = modes == PlannerModes::kTextOnly;
  costs.assign(1, 0);
  Row rows[2];
  Row* row = &rows[0];
  Row* next = &rows[1];
  row->text[0] = 0;
  for (std::size_t i = 0; i < data.size(); ++i) {
    ProceedFor<false>(data[i], textOnly)(*row, *next, nullptr, nullptr);
    std::swap(row, next);
    costs.push_back(static_cast<std::size_t>(Cheapest(*row).second >> kCodewordShift));
    if (costs.back() > limit) break;
  }
}

}  // namespace pdf417
