// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "encoder/text_compaction.h"

#include <array>
#include <string_view>

namespace pdf417 {
namespace {

// The characters of Mixed (values 0 ... 24) and Punct (0 ... 28) in value
// order; Alpha and Lower are the letters, and all but Punct have space at 26.
constexpr std::string_view kMixedChars = "0123456789&\r\t,:#-.$/+%*=^";
constexpr std::string_view kPunctChars = ";<>@[\\]_`~!\r\t,:\n-.$/\"|*()?{}'";

constexpr std::array<std::array<std::int8_t, 128>, kTextSubModes> BuildValues() {
  std::array<std::array<std::int8_t, 128>, kTextSubModes> table{};
  for (auto& mode : table) mode.fill(-1);
  for (int c = 'A'; c <= 'Z'; ++c) table[0][c] = static_cast<std::int8_t>(c - 'A');
  for (int c = 'a'; c <= 'z'; ++c) table[1][c] = static_cast<std::int8_t>(c - 'a');
  for (std::size_t v = 0; v < kMixedChars.size(); ++v) table[2][static_cast<std::uint8_t>(kMixedChars[v])] = static_cast<std::int8_t>(v);
  for (std::size_t v = 0; v < kPunctChars.size(); ++v) table[3][static_cast<std::uint8_t>(kPunctChars[v])] = static_cast<std::int8_t>(v);
  table[0][' '] = table[1][' '] = table[2][' '] = 26;
  return table;
}

constexpr auto kValues = BuildValues();
static_assert(kValues[2]['^'] == 24 && kValues[3]['\''] == 28, "the Mixed and Punct tables are complete");

// Latch values: ll 27 and ml 28 from Alpha and Lower; from Mixed pl 25, ll 27,
// al 28; from Punct al 29. Lower has no latch to Alpha and Punct none to
// anything but Alpha, so those take two.
constexpr std::array<std::array<TextLatch, kTextSubModes>, kTextSubModes> kLatches{{
    {{{0, {0, 0}}, {1, {27, 0}}, {1, {28, 0}}, {2, {28, 25}}}},  // from Alpha
    {{{2, {28, 28}}, {0, {0, 0}}, {1, {28, 0}}, {2, {28, 25}}}},  // from Lower
    {{{1, {28, 0}}, {1, {27, 0}}, {0, {0, 0}}, {1, {25, 0}}}},    // from Mixed
    {{{1, {29, 0}}, {2, {29, 27}}, {2, {29, 28}}, {0, {0, 0}}}},  // from Punct
}};

}  // namespace

int TextValue(TextSubMode mode, std::uint8_t byte) {
  return byte < 128 ? kValues[static_cast<int>(mode)][byte] : -1;
}

TextLatch TextLatchBetween(TextSubMode from, TextSubMode to) {
  return kLatches[static_cast<int>(from)][static_cast<int>(to)];
}

}  // namespace pdf417
