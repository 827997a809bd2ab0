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
template <typename F>
void ForEachBit(std::uint64_t bits, F f) {
  while (bits) {
    f(std::countr_zero(bits));
    bits &= bits - 1;
  }
}

// The costs of the states at one position; `live` has a bit for every state
// reached, so that the unreached ones cost nothing to skip.
struct Row {
  std::array<Cost, kStates> cost;
  std::uint64_t live = 0;
  Row() { cost.fill(kUnreached); }
  // Unreached again, touching only the states that were reached.
  void Clear() {
    ForEachBit(live, [&](int s) { cost[static_cast<std::size_t>(s)] = kUnreached; });
    live = 0;
  }
  void Set(int state, Cost c) {
    cost[static_cast<std::size_t>(state)] = c;
    live |= std::uint64_t{1} << state;
  }
  Cost operator[](int state) const { return cost[static_cast<std::size_t>(state)]; }
};

constexpr std::uint64_t Bits(int first, int end) {
  return ((end >= 64 ? 0 : std::uint64_t{1} << end) - 1) & ~((std::uint64_t{1} << first) - 1);
}
constexpr std::uint64_t kTextBits = Bits(0, kNumericBase);
constexpr std::uint64_t kNumericBits = Bits(kNumericBase, kByteBase);
constexpr std::uint64_t kByteBits = Bits(kByteBase, kStates);
static_assert(kStates <= 64, "a state is a bit of a 64-bit mask");


// What `values` more text values cost from parity `odd`.
constexpr Cost TextCost(int odd, int values) {
  return static_cast<Cost>((odd + values + 1) / 2 - (odd + 1) / 2) * kCodeword + static_cast<Cost>(values);
}
// Leaving text, or shifting to a byte: a half-full codeword takes a pad value.
constexpr Cost PadCost(int state) { return IsTextState(state) ? static_cast<Cost>(OddOf(state)) : 0; }

// What the backward walk needs of one position: per state, the state it came
// from (at the previous position for a byte, at this one for a latch) and how.
struct Trace {
  std::array<std::uint8_t, kStates> charFrom;
  std::array<Kind, kStates> kind;
  std::array<std::int8_t, kStates> latchFrom;  // -1: reached by a byte, not a latch
};
// Only the entries of states that were reached are ever read: none is
// cleared beforehand.

// Of the numeric states, and of the byte states, those a whole codeword
// dearer than the cheapest of their kind (the one just latched included)
// can never catch up: the rest of a numeric or byte run costs any two of
// them at most one codeword apart.
void DropDominated(Row& row, std::uint64_t kind) {
  Cost best = kUnreached;
  ForEachBit(row.live & kind, [&](int s) { best = std::min(best, row[s]); });
  ForEachBit(row.live & kind, [&](int s) {
    if (row[s] >= best + kCodeword) {
      row.cost[static_cast<std::size_t>(s)] = kUnreached;
      row.live &= ~(std::uint64_t{1} << s);
    }
  });
}

// Bit s: sub-mode s holds the byte.
constexpr std::array<std::uint8_t, 256> BuildSubModeMasks() {
  std::array<std::uint8_t, 256> masks{};
  for (int b = 0; b < 256; ++b) {
    for (int m = 0; m < kTextSubModes; ++m) {
      if (TextValue(static_cast<TextSubMode>(m), static_cast<std::uint8_t>(b)) >= 0)
        masks[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(masks[static_cast<std::size_t>(b)] | 1 << m);
    }
  }
  return masks;
}
constexpr auto kSubModeMasks = BuildSubModeMasks();

// The latches before `byte`: from `row` as the bytes before it left it, the
// states that switching modes or sub-modes reaches. Numeric is latched only
// before a digit. A latch inside text pays toward a sub-mode that holds the
// byte, or, after an odd count of values, as the value that completes the
// codeword before a shift to byte: later, it would start a codeword.
void Relax(Row& row, Trace* trace, bool textOnly, std::uint8_t byte) {
  auto improve = [&](int from, int to, Cost cost) {
    if (row[from] + cost < row[to]) {
      row.Set(to, row[from] + cost);
      if (trace) trace->latchFrom[static_cast<std::size_t>(to)] = static_cast<std::int8_t>(from);
    }
  };
  constexpr int kFreshNumeric = kNumericBase, kFreshByte = kByteBase;
  if (!textOnly) {
    ForEachBit(row.live & (kNumericBits | kByteBits), [&](int s) {
      if (s != kFreshNumeric && s != kFreshByte) improve(s, TextState(0, 0), kCodeword);
    });
  }
  // Each sub-mode to each other by its shortest latch.
  constexpr unsigned kOneValueLatches[kTextSubModes] = {0b0110, 0b0100, 0b1011, 0b0001};
  const unsigned holding = kSubModeMasks[byte];
  ForEachBit(row.live & kTextBits, [&](int s) {
    const int mode = SubModeOf(s), odd = OddOf(s);
    const unsigned targets = holding | (odd && !textOnly ? kOneValueLatches[mode] : 0u);
    ForEachBit(targets & ~(1u << mode), [&](int to) {
      const int values = TextLatchBetween(static_cast<TextSubMode>(mode), static_cast<TextSubMode>(to)).count;
      improve(s, TextState(to, (odd + values) % 2), TextCost(odd, values));
    });
  });
  if (textOnly) return;
  if (IsDigit(byte)) {
    ForEachBit(row.live & (kTextBits | (kByteBits & ~(std::uint64_t{1} << kFreshByte))),
               [&](int s) { improve(s, kFreshNumeric, kCodeword + PadCost(s)); });
  }
  ForEachBit(row.live & (kTextBits | (kNumericBits & ~(std::uint64_t{1} << kFreshNumeric))),
             [&](int s) { improve(s, kFreshByte, kCodeword + PadCost(s)); });
  DropDominated(row, kNumericBits);
  DropDominated(row, kByteBits);
}

// The bytes' transitions from `from` (after the latches at position i) to `to`.
void Advance(const Row& from, std::uint8_t byte, Row& to, Trace* trace, bool textOnly) {
  to.Clear();
  auto reach = [&](int src, int dst, Cost cost, Kind kind) {
    if (from[src] + cost < to[dst]) {
      to.Set(dst, from[src] + cost);
      if (trace) {
        trace->charFrom[static_cast<std::size_t>(dst)] = static_cast<std::uint8_t>(src);
        trace->kind[static_cast<std::size_t>(dst)] = kind;
        trace->latchFrom[static_cast<std::size_t>(dst)] = -1;
      }
    }
  };
  const int punct = TextValue(TextSubMode::kPunct, byte);
  const int alpha = TextValue(TextSubMode::kAlpha, byte);
  ForEachBit(from.live & kTextBits, [&](int s) {
    const int mode = SubModeOf(s), odd = OddOf(s);
    if (TextValue(static_cast<TextSubMode>(mode), byte) >= 0) reach(s, TextState(mode, 1 - odd), TextCost(odd, 1), kDirect);
    if (punct >= 0 && mode != 3) reach(s, s, TextCost(odd, 2), kPunctShift);
    if (alpha >= 0 && mode == 1) reach(s, s, TextCost(odd, 2), kAlphaShift);
    // After a shift to byte the sub-mode holds, but a half codeword is padded
    // first, and in Punct the pad value is the latch to Alpha.
    if (!textOnly) reach(s, TextState(mode == 3 && odd ? 0 : mode, 0), 2 * kCodeword + PadCost(s), kByteShift);
  });
  if (textOnly) return;
  if (IsDigit(byte)) {
    ForEachBit(from.live & kNumericBits, [&](int s) {
      const int j = s - kNumericBase;
      const int next = j == static_cast<int>(kNumericGroupDigits) ? 1 : j + 1;
      reach(s, kNumericBase + next, next == 1 || next % 3 == 0 ? kCodeword : 0, kDigit);
    });
  }
  ForEachBit(from.live & kByteBits, [&](int s) {
    const int j = s - kByteBase;
    const int next = j == 6 ? 1 : j + 1;
    reach(s, kByteBase + next, next == 6 ? 0 : kCodeword, kByteValue);
  });
}

int Cheapest(const Row& row) {
  int best = 0;
  ForEachBit(row.live, [&](int s) {
    if (row[s] < row[best]) best = s;
  });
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
  row->Set(TextState(0, 0), 0);
  if (!out) {
    for (std::size_t i = 0; i < n; ++i) {
      Relax(*row, nullptr, textOnly, data[i]);
      Advance(*row, data[i], *next, nullptr, textOnly);
      std::swap(row, next);
    }
    return static_cast<std::size_t>((*row)[Cheapest(*row)] >> kCodewordShift);
  }

  // traces[i]: how each state at position i was reached (latchFrom at i,
  // charFrom at i - 1).
  const std::unique_ptr<Trace[]> traces(new Trace[n + 1]);
  traces[0].latchFrom[TextState(0, 0)] = -1;
  for (std::size_t i = 0; i < n; ++i) {
    Relax(*row, &traces[i], textOnly, data[i]);
    Advance(*row, data[i], *next, &traces[i + 1], textOnly);
    std::swap(row, next);
  }
  int state = Cheapest(*row);
  const std::size_t cost = static_cast<std::size_t>((*row)[state] >> kCodewordShift);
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
  Row rows[2];
  Row* row = &rows[0];
  Row* next = &rows[1];
  row->Set(TextState(0, 0), 0);
  for (std::size_t i = 0; i < data.size(); ++i) {
    Relax(*row, nullptr, textOnly, data[i]);
    Advance(*row, data[i], *next, nullptr, textOnly);
    std::swap(row, next);
    costs.push_back(static_cast<std::size_t>((*row)[Cheapest(*row)] >> kCodewordShift));
    if (costs.back() > limit) break;
  }
}

}  // namespace pdf417
