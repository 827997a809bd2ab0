// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The planner against a plain search over the same choices: every latch and
// shift tried at every position, nothing pruned, nothing restricted.
#include "encoder/compaction_planner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "encoder/eci.h"
#include "encoder/micro_encode.h"
#include "encoder/eci.h"
#include "encoder/encode_data.h"
#include "encoder/text_compaction.h"

namespace pdf417 {
namespace {

// An encoder state: text (sub-mode, a half-full codeword or not), numeric
// (digits in the group) or byte (bytes in the group of six).
struct State {
  char mode;  // 'T', 'N', 'B'
  // odd is 1 while a text value waits for its partner. Fields that a mode does not use stay 0, so
  // that equal states meet under one key.
  int sub = 0, odd = 0, group = 0;
  auto Key() const { return std::make_tuple(mode, sub, odd, group); }
  bool operator<(const State& o) const { return Key() < o.Key(); }
};

using Costs = std::map<State, int>;

// Keeps the cheapest way found so far to reach a state.
void Offer(Costs& costs, const State& state, int cost) {
  auto [it, added] = costs.emplace(state, cost);
  if (!added && cost < it->second) it->second = cost;
}

// Text values from parity `odd`: the codewords they start.
int Values(int odd, int count) { return (odd + count + 1) / 2 - (odd + 1) / 2; }

// The latches and mode switches at one position, until nothing improves.
void Switch(Costs& costs) {
  // Row is the sub-mode left, column the one entered, in the order Alpha, Lower, Mixed, Punct; -1
  // means no single latch. Alpha to Punct needs two values, 28 then 25, which the repeated passes
  // below find by way of Mixed.
  const int single[4][4] = {{0, 27, 28, -1}, {-1, 0, 28, -1}, {28, 27, 0, 25}, {29, -1, -1, 0}};
  for (bool changed = true; changed;) {
    changed = false;
    const Costs before = costs;
    for (const auto& [s, c] : before) {
      if (s.mode == 'T') {
        for (int to = 0; to < 4; ++to) {
          if (to != s.sub && single[s.sub][to] >= 0) Offer(costs, {'T', to, 1 - s.odd, 0}, c + Values(s.odd, 1));
        }
      } else if (s.group > 0) {
        Offer(costs, {'T', 0, 0, 0}, c + 1);
      }
      // A half-full text codeword was paid for at its first value, so leaving it costs only the
      // latch. Latching again from an empty group would only add cost and is left out.
      if (s.mode != 'N' || s.group > 0) Offer(costs, {'N', 0, 0, 0}, c + 1);
      if (s.mode != 'B' || s.group > 0) Offer(costs, {'B', 0, 0, 0}, c + 1);
    }
    // The sizes are compared first, so std::equal never runs past the shorter map. State has no
    // ==, hence the two < tests.
    changed = costs.size() != before.size() ||
              !std::equal(costs.begin(), costs.end(), before.begin(),
                          [](const auto& a, const auto& b) { return !(a.first < b.first) && !(b.first < a.first) && a.second == b.second; });
  }
}

// `byteStart`: the symbol starts in byte compaction (MicroPDF417), so that
// each mode costs its latch at the first codeword.
std::size_t Search(const std::vector<std::uint8_t>& data, bool textOnly, bool byteStart = false) {
  Costs costs{{{'T', 0, 0, 0}, 0}};
  if (byteStart) costs = {{{'T', 0, 0, 0}, 1}, {{'N', 0, 0, 0}, 1}, {{'B', 0, 0, 0}, 1}};
  for (const std::uint8_t b : data) {
    Switch(costs);
    Costs next;
    for (const auto& [s, c] : costs) {
      if (s.mode == 'T') {
        if (TextValue(static_cast<TextSubMode>(s.sub), b) >= 0) Offer(next, {'T', s.sub, 1 - s.odd, 0}, c + Values(s.odd, 1));
        if (s.sub != 3 && TextValue(TextSubMode::kPunct, b) >= 0) Offer(next, s, c + Values(s.odd, 2));
        if (s.sub == 1 && TextValue(TextSubMode::kAlpha, b) >= 0) Offer(next, s, c + Values(s.odd, 2));
        if (!textOnly) Offer(next, {'T', s.sub == 3 && s.odd ? 0 : s.sub, 0, 0}, c + 2);
      } else if (s.mode == 'N' && b >= '0' && b <= '9') {
        const int group = s.group == 44 ? 1 : s.group + 1;
        Offer(next, {'N', 0, 0, group}, c + (group == 1 || group % 3 == 0 ? 1 : 0));
      } else if (s.mode == 'B') {
        const int group = s.group == 6 ? 1 : s.group + 1;
        Offer(next, {'B', 0, 0, group}, c + (group == 6 ? 0 : 1));
      }
    }
    if (textOnly) std::erase_if(next, [](const auto& e) { return e.first.mode != 'T'; });
    costs = std::move(next);
  }
  int best = 1 << 30;
  for (const auto& [s, c] : costs) best = std::min(best, c);
  return static_cast<std::size_t>(best);
}

// Up to 18 bytes in runs of a few byte classes: letters of both cases,
// digits, spaces, punctuation of either text sub-mode, controls, bytes.
std::vector<std::uint8_t> RandomMix(std::mt19937& random) {
  const std::string classes[] = {"aq", "BZ", "07", " ", ".,", "@!", "\t\n\r", std::string("\x80\x01", 2)};
  std::vector<std::uint8_t> data;
  const std::size_t length = 1 + random() % 18;
  const auto allowed = static_cast<unsigned>(1 + random() % 255);
  while (data.size() < length) {
    const std::size_t c = random() % 8;
    if (!(allowed >> c & 1)) continue;
    for (std::size_t run = 1 + random() % 5; run > 0 && data.size() < length; --run)
      data.push_back(static_cast<std::uint8_t>(classes[c][random() % classes[c].size()]));
  }
  return data;
}

TEST(PlanCompaction, AsFewCodewordsAsAPlainSearch) {
  std::mt19937 random(2024);
  for (int trial = 0; trial < 20000; ++trial) {
    const std::vector<std::uint8_t> data = RandomMix(random);
    const std::string shown(data.begin(), data.end());
    std::vector<std::uint16_t> out;
    EXPECT_EQ(PlanCompaction(data, PlannerModes::kAll, &out), Search(data, false)) << shown;
    EXPECT_EQ(out.size(), Search(data, false)) << shown;
    if (std::all_of(data.begin(), data.end(), IsTextByte)) {
      std::vector<std::uint16_t> text;
      EXPECT_EQ(PlanCompaction(data, PlannerModes::kTextOnly, &text), Search(data, true)) << shown;
      EXPECT_EQ(text.size(), Search(data, true)) << shown;
    }
  }
}

// Long runs of one class, where a numeric group fills up (44 digits), byte
// groups of six repeat, and text keeps to one sub-mode, between other runs.
TEST(PlanCompaction, LongRunsAsFewCodewordsAsAPlainSearch) {
  const std::string runs[] = {"0123456789", "abcxyz", "ABCXYZ", "&#^+%=", std::string("\x80\x01\xff\x00\xc3", 5)};
  std::mt19937 random(7);
  for (int trial = 0; trial < 60; ++trial) {
    std::vector<std::uint8_t> data;
    for (int r = 0; r < 3; ++r) {
      const std::string& run = runs[random() % std::size(runs)];
      for (std::size_t length = 1 + random() % 100; length > 0; --length) data.push_back(static_cast<std::uint8_t>(run[random() % run.size()]));
    }
    const std::string shown(data.begin(), data.end());
    std::vector<std::uint16_t> out;
    EXPECT_EQ(PlanCompaction(data, PlannerModes::kAll, &out), Search(data, false)) << shown;
    EXPECT_EQ(out.size(), Search(data, false)) << shown;
  }
}

// Every prefix's cost, up to the first over the limit.
TEST(PlanPrefixCosts, EachPrefixAsAPlainSearchUpToTheLimit) {
  const std::string text = "Ab 12345678901234 x\x80\x81\x82\x83\x84\x85\x86;:@ end";
  const std::vector<std::uint8_t> data(text.begin(), text.end());
  std::vector<std::size_t> costs;
  PlanPrefixCosts(data, PlannerModes::kAll, 1000, costs);
  ASSERT_EQ(costs.size(), data.size() + 1);
  for (std::size_t i = 0; i <= data.size(); ++i) {
    EXPECT_EQ(costs[i], Search(std::vector<std::uint8_t>(data.begin(), data.begin() + static_cast<long>(i)), false)) << i;
  }
  PlanPrefixCosts(data, PlannerModes::kAll, 10, costs);
  EXPECT_GT(costs.back(), 10u);
  EXPECT_LE(costs[costs.size() - 2], 10u);
}

// MicroPDF417's rule, a latch at the first codeword whatever the mode, on
// top of the planner.
TEST(PlanCompaction, MicroAsFewCodewordsAsAPlainSearch) {
  std::mt19937 random(24728);
  for (int trial = 0; trial < 20000; ++trial) {
    const std::vector<std::uint8_t> data = RandomMix(random);
    EncodeRequest request;
    request.data = data;
    SymbolCodewords symbol;
    const EncodeResult result = EncodeMicroData(request, 0, symbol);
    ASSERT_EQ(result.status, EncodeStatus::kOk);
    EXPECT_EQ(static_cast<std::size_t>(result.dataCodewords), Search(data, false, true))
        << std::string(data.begin(), data.end());
  }
}

// The ECI goes first, where every reader is in text Alpha as at the start of
// a symbol: the data after it costs what the plain search finds, and the
// ECI its own codewords. In MicroPDF417 it goes before the first latch, and
// the data after it costs what the search from byte compaction finds.
TEST(PlanCompaction, AnEciAtTheStartCostsItsCodewordsAlone) {
  const std::string classes[] = {"aq", "BZ", "07", " ", ".,", "\xe9\xc3", std::string("\x80\x01", 2)};
  std::mt19937 random(917);
  for (int trial = 0; trial < 3000; ++trial) {
    std::vector<std::uint8_t> data;
    const std::size_t length = 1 + random() % 16;
    while (data.size() < length) {
      const std::string& c = classes[random() % 7];
      for (std::size_t run = 1 + random() % 5; run > 0 && data.size() < length; --run)
        data.push_back(static_cast<std::uint8_t>(c[random() % c.size()]));
    }
    const int eci = std::array{3, 26, 899, 900, 810900}[random() % 5];
    const std::string shown(data.begin(), data.end());
    const auto eciLength = static_cast<std::size_t>(EciCodewordCount(eci));
    std::vector<std::uint16_t> eciCodewords;
    AppendEci(eci, eciCodewords);
    for (const bool micro : {false, true}) {
      SCOPED_TRACE(micro ? "MicroPDF417" : "PDF417");
      EncodeRequest request;
      request.data = data;
      request.eci = eci;
      SymbolCodewords symbol;
      const EncodeResult result = micro ? EncodeMicroData(request, 0, symbol) : EncodeData(request, symbol);
      ASSERT_EQ(result.status, EncodeStatus::kOk) << shown;
      const std::size_t descriptor = micro ? 0 : 1;
      EXPECT_EQ(static_cast<std::size_t>(result.dataCodewords), descriptor + eciLength + Search(data, false, micro))
          << shown;
      const auto at = symbol.codewords.begin() + static_cast<long>(descriptor);
      EXPECT_TRUE(std::equal(eciCodewords.begin(), eciCodewords.end(), at)) << shown;
      if (!micro) {
        std::vector<std::uint16_t> plan;
        PlanCompaction(data, PlannerModes::kAll, &plan);
        EXPECT_TRUE(std::equal(plan.begin(), plan.end(), at + static_cast<long>(eciLength))) << shown;
      }
    }
  }
}

}  // namespace
}  // namespace pdf417
