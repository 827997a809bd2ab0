// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "encoder/compaction_planner.h"

#include <array>
#include <limits>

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
constexpr bool IsNumericState(int state) { return state >= kNumericBase && state < kByteBase; }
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
constexpr Cost kUnreached = std::numeric_limits<Cost>::max() / 2;
using Row = std::array<Cost, kStates>;

// What `values` more text values cost from parity `odd`.
constexpr Cost TextCost(int odd, int values) {
  return static_cast<Cost>((odd + values + 1) / 2 - (odd + 1) / 2) * kCodeword + static_cast<Cost>(values);
}
// Leaving text, or shifting to a byte: a half-full codeword takes a pad value.
constexpr Cost PadCost(int state) { return IsTextState(state) ? static_cast<Cost>(OddOf(state)) : 0; }

// The single latches inside text; two-step latches are chains of these.
struct Edge { std::uint8_t from, to; };
constexpr std::array<Edge, 7> kTextEdges{{{0, 1}, {0, 2}, {1, 2}, {2, 0}, {2, 1}, {2, 3}, {3, 0}}};

// What the backward walk needs of one position: per state, the state it came
// from (at the previous position for a byte, at this one for a latch) and how.
struct Trace {
  std::array<std::uint8_t, kStates> charFrom;
  std::array<Kind, kStates> kind;
  std::array<std::int8_t, kStates> latchFrom = NoLatches();  // -1: reached by a byte, not a latch

  static constexpr std::array<std::int8_t, kStates> NoLatches() {
    std::array<std::int8_t, kStates> none{};
    for (auto& from : none) from = -1;
    return none;
  }
};

// The latches at one position: from `row` as the bytes left it, every state
// reachable by switching modes or sub-modes.
void Relax(Row& row, Trace* trace, bool textOnly) {
  auto improve = [&](int from, int to, Cost cost) {
    if (row[from] + cost < row[to]) {
      row[to] = row[from] + cost;
      if (trace) trace->latchFrom[to] = static_cast<std::int8_t>(from);
    }
  };
  if (!textOnly) {
    for (int s = kNumericBase + 1; s < kByteBase; ++s) improve(s, TextState(0, 0), kCodeword);
    for (int s = kByteBase + 1; s < kStates; ++s) improve(s, TextState(0, 0), kCodeword);
  }
  for (int round = 0; round < 2; ++round) {
    for (const Edge& e : kTextEdges) {
      for (int odd = 0; odd < 2; ++odd) improve(TextState(e.from, odd), TextState(e.to, 1 - odd), TextCost(odd, 1));
    }
  }
  if (textOnly) return;
  for (int s = 0; s < kNumericBase; ++s) improve(s, kNumericBase, kCodeword + PadCost(s));
  for (int s = kByteBase + 1; s < kStates; ++s) improve(s, kNumericBase, kCodeword);
  for (int s = 0; s < kByteBase; ++s) {
    if (s != kNumericBase) improve(s, kByteBase, kCodeword + PadCost(s));
  }
}

// The bytes' transitions from `from` (after the latches at position i) to `to`.
void Advance(const Row& from, std::uint8_t byte, Row& to, Trace* trace, bool textOnly) {
  to.fill(kUnreached);
  auto reach = [&](int src, int dst, Cost cost, Kind kind) {
    if (from[src] + cost < to[dst]) {
      to[dst] = from[src] + cost;
      if (trace) {
        trace->charFrom[dst] = static_cast<std::uint8_t>(src);
        trace->kind[dst] = kind;
        trace->latchFrom[dst] = -1;
      }
    }
  };
  const int punct = TextValue(TextSubMode::kPunct, byte);
  const int alpha = TextValue(TextSubMode::kAlpha, byte);
  for (int s = 0; s < kNumericBase; ++s) {
    if (from[s] >= kUnreached) continue;
    const int mode = SubModeOf(s), odd = OddOf(s);
    if (TextValue(static_cast<TextSubMode>(mode), byte) >= 0) reach(s, TextState(mode, 1 - odd), TextCost(odd, 1), kDirect);
    if (punct >= 0 && mode != 3) reach(s, s, TextCost(odd, 2), kPunctShift);
    if (alpha >= 0 && mode == 1) reach(s, s, TextCost(odd, 2), kAlphaShift);
    // After a shift to byte the sub-mode holds, but a half codeword is padded
    // first, and in Punct the pad value is the latch to Alpha.
    if (!textOnly) reach(s, TextState(mode == 3 && odd ? 0 : mode, 0), 2 * kCodeword + PadCost(s), kByteShift);
  }
  if (textOnly) return;
  if (IsDigit(byte)) {
    for (int j = 0; j <= static_cast<int>(kNumericGroupDigits); ++j) {
      const int next = j == static_cast<int>(kNumericGroupDigits) ? 1 : j + 1;
      reach(kNumericBase + j, kNumericBase + next, next == 1 || next % 3 == 0 ? kCodeword : 0, kDigit);
    }
  }
  for (int j = 0; j <= 6; ++j) {
    const int next = j == 6 ? 1 : j + 1;
    reach(kByteBase + j, kByteBase + next, next == 6 ? 0 : kCodeword, kByteValue);
  }
}

int Cheapest(const Row& row) {
  int best = 0;
  for (int s = 1; s < kStates; ++s) {
    if (row[s] < row[best]) best = s;
  }
  return best;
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
          text.Push(TextLatchBetween(static_cast<TextSubMode>(SubModeOf(a)), static_cast<TextSubMode>(SubModeOf(b))).values[0]);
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
  Row row;
  row.fill(kUnreached);
  row[TextState(0, 0)] = 0;
  if (!out) {
    Row next;
    for (std::size_t i = 0; i < n; ++i) {
      Relax(row, nullptr, textOnly);
      Advance(row, data[i], next, nullptr, textOnly);
      row = next;
    }
    return static_cast<std::size_t>(row[Cheapest(row)] >> kCodewordShift);
  }

  // traces[i]: how each state at position i was reached (latchFrom at i,
  // charFrom at i - 1).
  std::vector<Trace> traces(n + 1);
  std::vector<Row> rows(n + 1);
  rows[0] = row;
  for (std::size_t i = 0; i < n; ++i) {
    Relax(rows[i], &traces[i], textOnly);
    Advance(rows[i], data[i], rows[i + 1], &traces[i + 1], textOnly);
  }
  int state = Cheapest(rows[n]);
  const std::size_t cost = static_cast<std::size_t>(rows[n][state] >> kCodewordShift);
  std::vector<Step> steps(n);
  for (std::size_t i = n; i-- > 0;) {
    Step& step = steps[i];
    step.kind = traces[i + 1].kind[state];
    state = traces[i + 1].charFrom[state];
    std::array<std::uint8_t, 12> back{};
    std::uint8_t length = 0;
    back[length++] = static_cast<std::uint8_t>(state);
    while (traces[i].latchFrom[state] >= 0) {
      state = traces[i].latchFrom[state];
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
  Row row, next;
  row.fill(kUnreached);
  row[TextState(0, 0)] = 0;
  for (std::size_t i = 0; i < data.size(); ++i) {
    Relax(row, nullptr, textOnly);
    Advance(row, data[i], next, nullptr, textOnly);
    row = next;
    costs.push_back(static_cast<std::size_t>(row[Cheapest(row)] >> kCodewordShift));
    if (costs.back() > limit) break;
  }
}

}  // namespace pdf417
