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

// What the backward walk needs of one position: how its states were latched
// (written by the step from it) and how the byte before it was taken (by the
// step into it). A numeric or byte state comes from the one before it in its
// group, or at the start of a group from the just latched or the full one;
// only the text states need a whole byte.
struct Latches {
  std::array<std::int8_t, 2 * kTextSubModes> text{};  // the state latched from, -1 for none
  std::int8_t numeric = 0;  // the state the just-latched numeric state came from
  std::int8_t byte = 0;
};
struct Chars {
  std::array<std::uint8_t, 2 * kTextSubModes> text{};  // the state (bits 0-2) and Kind (3-5) of the byte
  bool numericFromFull = false;  // numeric state 1 began a group after a full one
  bool byteFromSixth = false;
};
// Only the entries of states that were reached are ever read.

// The state before byte i and how the byte was taken, for a state after it
// (`trace` of position i + 1).
std::pair<int, Kind> CharFrom(const Chars& trace, int state) {
  if (IsTextState(state)) {
    const int how = trace.text[static_cast<std::size_t>(state)];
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
int LatchFrom(const Latches& trace, int state) {
  if (IsTextState(state)) return trace.text[static_cast<std::size_t>(state)];
  if (state == kNumericBase) return trace.numeric;
  if (state == kByteBase) return trace.byte;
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
// the byte's transitions into `next`, with how this position's states were
// latched in `here` and how the next one's were reached in `there`.
//
// Numeric is latched only before a digit. A latch inside text pays toward a
// sub-mode that holds the byte, or, after an odd count of values, as the
// value that completes the codeword before a shift to byte: later, it would
// start a codeword. Sources are taken in the order of their states and only
// a strictly cheaper path replaces a reached one, so that among paths of
// equal cost the same one is always kept.
template <unsigned kClass, bool kTextOnly>
void Proceed(Row& row, Row& next, Latches* here, Chars* there) {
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
        here->numeric = static_cast<std::int8_t>(from);
      }
    }
    Cost best = textCost;
    int from = textFrom;
    if (numericCost + kCodeword < best) best = numericCost + kCodeword, from = kNumericBase + numericFrom;
    if (best < kUnreached) {
      row.bytes[0] = best;
      here->byte = static_cast<std::int8_t>(from);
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
  Unrolled<2 * kModes>([&]<int kState>() { here->text[kState] = latchFrom[kState]; });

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
  Unrolled<2 * kModes>([&]<int kState>() {
    there->text[kState] = static_cast<std::uint8_t>(charFrom[kState] | kind[kState] << 3);
  });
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
        if (to == 1) there->numericFromFull = j != 0;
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
  there->byteFromSixth = fromSixth;
}

using ProceedFunction = void (*)(Row&, Row&, Latches*, Chars*);

template <bool kTextOnly>
constexpr std::array<ProceedFunction, kByteClassCount> BuildProceedTable() {
  std::array<ProceedFunction, kByteClassCount> table{};
  Unrolled<kByteClassCount>([&]<int kIndex>() { table[kIndex] = &Proceed<kClassList.classes[kIndex], kTextOnly>; });
  return table;
}
constexpr auto kProceedAll = BuildProceedTable<false>();
constexpr auto kProceedText = BuildProceedTable<true>();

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

// A step depends on the differences between the costs of a row, not on
// their level: a row less its cheapest cost, with the unreached left as they
// are, steps to the same states by the same choices, less the same amount.
// Those differences stay within a few codewords (every state can latch to
// text, and text to every mode), so the rows that a message passes through
// recur, and each thread keeps the steps it has taken: a known row and byte
// class give the next row, the cost added and the traces with one look-up.
// The cache only remembers what Proceed gave, so the codewords are those of
// the step itself; when it is full the steps are taken as they come.
class StepCache {
 public:
  static constexpr int kNone = -1;
  // Up to about 3 MB a thread and mode, which only messages of random bytes
  // come near (their rows take a few thousand); text takes under a hundred.
  static constexpr std::size_t kMaxRows = 4096;
  static constexpr std::size_t kFirstRows = 128;
  // Steps taken without the cache, when it is full, are numbered from here.
  static constexpr std::uint32_t kLoose = 1u << 31;

  // Where a known row goes over a byte class: the next row and what the
  // cheapest cost grew by. The traces are kept apart, for the walk back.
  struct Transition {
    int next = kNone;
    std::uint32_t added = 0;
  };

  explicit StepCache(bool textOnly) : proceed_(textOnly ? kProceedText.data() : kProceedAll.data()) {}

  // The cheapest state of row `id` and that state's cost.
  std::pair<int, Cost> CheapestAt(int id) const { return cheapest_[static_cast<std::size_t>(id)]; }
  const Transition* Transitions() const { return transitions_.data(); }
  const Latches& LatchesOf(std::uint32_t step) const {
    return step & kLoose ? looseLatches_[step & ~kLoose] : latches_[step];
  }
  const Chars& CharsOf(std::uint32_t step) const { return step & kLoose ? looseChars_[step & ~kLoose] : chars_[step]; }

  // The start (text Alpha at no cost) of a new message: its id, or kNone
  // with `row` set when the cache is full.
  int Start(Row& row) {
    looseLatches_.clear();
    looseChars_.clear();
    row = Row();
    row.text[0] = 0;
    return Intern(row);
  }

  // The step from row `id` (or from `row` when `id` is kNone) over a byte of
  // class index `c` that the cache does not know yet. Returns the next id
  // (kNone with `row` set when the cache is full), adds the cost to `level`
  // and gives the number of the step's traces in `step`.
  int Take(int id, std::size_t c, Row& row, Cost& level, std::uint32_t& step) {
    if (id != kNone) row = rows_[static_cast<std::size_t>(id)];
    Row next;
    Latches latches;
    Chars chars;
    proceed_[c](row, next, &latches, &chars);
    const Cost added = Normalize(next);
    level += added;
    const int to = added <= std::numeric_limits<std::uint32_t>::max() ? Intern(next) : kNone;
    if (to == kNone || id == kNone) {
      row = next;
      step = kLoose | static_cast<std::uint32_t>(looseLatches_.size());
      looseLatches_.push_back(latches);
      looseChars_.push_back(chars);
      return to;
    }
    step = static_cast<std::uint32_t>(static_cast<std::size_t>(id) * kByteClassCount + c);
    transitions_[step] = Transition{to, static_cast<std::uint32_t>(added)};
    latches_[step] = latches;
    chars_[step] = chars;
    return to;
  }

 private:
  // Subtracts the cheapest reached cost from every reached state; returns it.
  static Cost Normalize(Row& row) {
    Cost least = kUnreached;
    for (const Cost c : row.text) least = std::min(least, c);
    for (const Cost c : row.bytes) least = std::min(least, c);
    ForEachBit(row.numericLive, [&](int j) { least = std::min(least, row.numeric[static_cast<std::size_t>(j)]); });
    if (least >= kUnreached) return 0;
    for (Cost& c : row.text) c = c < kUnreached ? c - least : kUnreached;
    for (Cost& c : row.bytes) c = c < kUnreached ? c - least : kUnreached;
    ForEachBit(row.numericLive, [&](int j) { row.numeric[static_cast<std::size_t>(j)] -= least; });
    return least;
  }

  static std::uint64_t Hash(const Row& row) {
    std::uint64_t h = row.numericLive * 0x9E3779B97F4A7C15u;
    auto mix = [&h](Cost c) { h = (h ^ c) * 0xBF58476D1CE4E5B9u; h ^= h >> 29; };
    for (const Cost c : row.text) mix(c);
    for (const Cost c : row.bytes) mix(c);
    ForEachBit(row.numericLive, [&](int j) { mix(row.numeric[static_cast<std::size_t>(j)]); });
    return h;
  }

  static bool Same(const Row& a, const Row& b) {
    return a.numericLive == b.numericLive && a.text == b.text && a.bytes == b.bytes && a.numeric == b.numeric;
  }

  // The id of a normalized row, added if new; kNone when the cache is full.
  int Intern(const Row& row) {
    if (slots_.empty()) {
      slots_.assign(2 * kMaxRows, kNone);
      rows_.reserve(kFirstRows);
      cheapest_.reserve(kFirstRows);
      transitions_.reserve(kFirstRows * kByteClassCount);
      latches_.reserve(kFirstRows * kByteClassCount);
      chars_.reserve(kFirstRows * kByteClassCount);
    }
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = static_cast<std::size_t>(Hash(row)) & mask;
    for (; slots_[slot] != kNone; slot = (slot + 1) & mask) {
      if (Same(rows_[static_cast<std::size_t>(slots_[slot])], row)) return slots_[slot];
    }
    if (rows_.size() >= kMaxRows) return kNone;
    const int id = static_cast<int>(rows_.size());
    rows_.push_back(row);
    cheapest_.push_back(Cheapest(row));
    transitions_.resize(transitions_.size() + kByteClassCount);
    latches_.resize(transitions_.size());
    chars_.resize(transitions_.size());
    slots_[slot] = id;
    return id;
  }

  const ProceedFunction* proceed_;
  std::vector<Row> rows_;
  std::vector<std::pair<int, Cost>> cheapest_;
  std::vector<Transition> transitions_;  // by id * kByteClassCount + class index
  std::vector<Latches> latches_;
  std::vector<Chars> chars_;
  std::vector<int> slots_;
  std::vector<Latches> looseLatches_;
  std::vector<Chars> looseChars_;
};

StepCache& CacheFor(bool textOnly) {
  thread_local StepCache all(false), text(true);
  return textOnly ? text : all;
}

// Walks the rows of `data` from the start, calling visit(i, level, step, id)
// after byte i, with the cost the costs of row `id` (kNone: `row`) are above,
// and the number of the step's traces; stops where visit says false. Returns
// the cheapest state at the end and its cost.
template <typename Visit>
std::pair<int, Cost> Walk(StepCache& cache, std::span<const std::uint8_t> data, Visit visit) {
  Row row;  // the row when it has no id
  int id = cache.Start(row);
  Cost level = 0;
  const std::uint8_t* bytes = data.data();
  for (std::size_t i = 0; i < data.size(); ++i) {
    std::uint32_t step;
    const std::size_t c = kClassIndex[bytes[i]];
    if (id != StepCache::kNone && cache.Transitions()[static_cast<std::size_t>(id) * kByteClassCount + c].next != StepCache::kNone) {
      step = static_cast<std::uint32_t>(static_cast<std::size_t>(id) * kByteClassCount + c);
      const StepCache::Transition& t = cache.Transitions()[step];
      id = t.next;
      level += t.added;
    } else {
      id = cache.Take(id, c, row, level, step);
    }
    if (!visit(i, level, step, id, row)) return {0, 0};
  }
  const auto [state, cost] = id == StepCache::kNone ? Cheapest(row) : cache.CheapestAt(id);
  return {state, level + cost};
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
// Writes the codewords of a path from `out` on; returns the end.
std::uint16_t* Emit(std::span<const std::uint8_t> data, std::span<const Step> steps, std::uint16_t* out) {
  TextPacker text(out);
  std::uint16_t*& at = text.At();
  int subMode = 0;  // the text sub-mode the decoder is in
  const std::size_t n = steps.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Step& step = steps[i];
    const std::uint8_t byte = data[i];
    for (int e = 1; e < step.length; ++e) {
      const int a = step.chain[e - 1], b = step.chain[e];
      if (IsTextState(b)) {
        if (IsTextState(a)) {
          const TextLatch latch = TextLatchBetween(static_cast<TextSubMode>(SubModeOf(a)), static_cast<TextSubMode>(SubModeOf(b)));
          for (int v = 0; v < latch.count; ++v) text.Push(latch.values[v]);
        } else {
          *at++ = kLatchText;
        }
        subMode = SubModeOf(b);
        continue;
      }
      text.Flush();
      if (b == kNumericBase) {
        *at++ = kLatchNumeric;
        continue;
      }
      // A byte run: its latch says whether its length is a multiple of six.
      std::size_t end = i + 1;
      while (end < n && steps[end].length == 1 && steps[end].kind == kByteValue) ++end;
      *at++ = (end - i) % 6 == 0 ? kLatchByteSix : kLatchByte;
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
        *at++ = kShiftByte;
        *at++ = byte;
        break;
      default: {
        if (from != kNumericBase && from != kByteBase) break;  // written with its run
        std::size_t end = i + 1;
        while (end < n && steps[end].length == 1 && steps[end].kind == step.kind) ++end;
        const auto run = data.subspan(i, end - i);
        if (step.kind == kDigit) {
          CompactNumeric(run, at);
          at += NumericCodewordCount(run.size());
        } else {
          CompactBytes(run, at);
          at += ByteCodewordCount(run.size());
        }
        i = end - 1;  // the rest of the run is written
        break;
      }
    }
  }
  text.Flush();
  return at;
}

}  // namespace

std::size_t PlanCompaction(std::span<const std::uint8_t> data, PlannerModes modes,
                           std::vector<std::uint16_t>* out) {
  StepCache& cache = CacheFor(modes == PlannerModes::kTextOnly);
  const std::size_t n = data.size();
  if (!out) {
    const auto end = Walk(cache, data, [](std::size_t, Cost, std::uint32_t, int, const Row&) { return true; });
    return static_cast<std::size_t>(end.second >> kCodewordShift);
  }

  // taken[i]: the step over byte i, whose traces say how the states at
  // position i were latched and how byte i was taken into those at i + 1.
  thread_local std::vector<std::uint32_t> taken;
  taken.resize(n);
  const auto [last, total] = Walk(cache, data, [&](std::size_t i, Cost, std::uint32_t step, int, const Row&) {
    taken[i] = step;
    return true;
  });
  int state = last;
  const std::size_t cost = static_cast<std::size_t>(total >> kCodewordShift);
  thread_local std::vector<Step> steps;
  steps.resize(n);
  for (std::size_t i = n; i-- > 0;) {
    Step& step = steps[i];
    const auto [from, kind] = CharFrom(cache.CharsOf(taken[i]), state);
    step.kind = kind;
    state = from;
    const Latches& latches = cache.LatchesOf(taken[i]);
    int latch = LatchFrom(latches, state);
    if (latch < 0) {  // most bytes: no latch before them
      step.chain[0] = static_cast<std::uint8_t>(state);
      step.length = 1;
      continue;
    }
    std::array<std::uint8_t, 12> back;
    std::uint8_t length = 0;
    back[length++] = static_cast<std::uint8_t>(state);
    for (; latch >= 0; latch = LatchFrom(latches, state)) {
      state = latch;
      back[length++] = static_cast<std::uint8_t>(state);
    }
    step.length = length;
    for (int k = 0; k < length; ++k) step.chain[k] = back[length - 1 - k];
  }
  // The path's cost is the number of its codewords, exactly.
  const std::size_t at = out->size();
  out->resize(at + cost);
  Emit(data, std::span<const Step>(steps.data(), n), out->data() + at);
  // A thread keeps the room of a symbol's worth of data, not of the largest
  // message it was ever given.
  constexpr std::size_t kKept = 1 << 14;
  if (n > kKept) {
    std::vector<std::uint32_t>().swap(taken);
    std::vector<Step>().swap(steps);
  }
  return cost;
}

void PlanPrefixCosts(std::span<const std::uint8_t> data, PlannerModes modes, std::size_t limit,
                     std::vector<std::size_t>& costs) {
  StepCache& cache = CacheFor(modes == PlannerModes::kTextOnly);
  costs.assign(1, 0);
  Walk(cache, data, [&](std::size_t, Cost level, std::uint32_t, int id, const Row& row) {
    const Cost cheapest = id == StepCache::kNone ? Cheapest(row).second : cache.CheapestAt(id).second;
    costs.push_back(static_cast<std::size_t>((level + cheapest) >> kCodewordShift));
    return costs.back() <= limit;
  });
}

}  // namespace pdf417
