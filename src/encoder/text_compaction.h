// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pdf417 {

// Text compaction writes values 0 ... 29, two to a codeword (30 * first +
// second), in four sub-modes. A symbol starts in Alpha, and every latch to
// text (900) returns to it.
enum class TextSubMode : std::uint8_t { kAlpha, kLower, kMixed, kPunct };
constexpr int kTextSubModes = 4;

namespace detail {
// The characters of Mixed (values 0 ... 24) and Punct (0 ... 28) in value
// order; Alpha and Lower are the letters, and all but Punct have space at 26.
inline constexpr char kMixedChars[] = "0123456789&\r\t,:#-.$/+%*=^";
inline constexpr char kPunctChars[] = ";<>@[\\]_`~!\r\t,:\n-.$/\"|*()?{}'";

constexpr std::array<std::array<std::int8_t, 256>, kTextSubModes> BuildTextValues() {
  std::array<std::array<std::int8_t, 256>, kTextSubModes> table{};
  for (auto& mode : table) {
    for (auto& v : mode) v = -1;
  }
  for (int c = 'A'; c <= 'Z'; ++c) table[0][static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'A');
  for (int c = 'a'; c <= 'z'; ++c) table[1][static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'a');
  for (std::size_t v = 0; kMixedChars[v]; ++v) table[2][static_cast<unsigned char>(kMixedChars[v])] = static_cast<std::int8_t>(v);
  for (std::size_t v = 0; kPunctChars[v]; ++v) table[3][static_cast<unsigned char>(kPunctChars[v])] = static_cast<std::int8_t>(v);
  table[0][' '] = table[1][' '] = table[2][' '] = 26;
  return table;
}
inline constexpr auto kTextValues = BuildTextValues();
static_assert(kTextValues[2]['^'] == 24 && kTextValues[3]['\''] == 28, "the Mixed and Punct tables are complete");
}  // namespace detail

// The value of `byte` in `mode`, or -1 when the sub-mode has no such character.
constexpr int TextValue(TextSubMode mode, std::uint8_t byte) {
  return detail::kTextValues[static_cast<std::size_t>(mode)][byte];
}

// Tab, line feed, carriage return and the printable ASCII characters: what
// some sub-mode holds.
constexpr bool IsTextByte(std::uint8_t byte) {
  return (byte >= 32 && byte <= 126) || byte == 9 || byte == 10 || byte == 13;
}

// The values that latch from one sub-mode to another, fewest first: none for
// the same sub-mode, otherwise one or two.
struct TextLatch {
  std::uint8_t count = 0;
  std::uint8_t values[2] = {0, 0};
};
namespace detail {
// Latch values: ll 27 and ml 28 from Alpha and Lower; from Mixed pl 25, ll 27,
// al 28; from Punct al 29. Lower has no latch to Alpha and Punct none to
// anything but Alpha, so those take two.
inline constexpr std::array<std::array<TextLatch, kTextSubModes>, kTextSubModes> kLatches{{
    {{{0, {0, 0}}, {1, {27, 0}}, {1, {28, 0}}, {2, {28, 25}}}},  // from Alpha
    {{{2, {28, 28}}, {0, {0, 0}}, {1, {28, 0}}, {2, {28, 25}}}},  // from Lower
    {{{1, {28, 0}}, {1, {27, 0}}, {0, {0, 0}}, {1, {25, 0}}}},    // from Mixed
    {{{1, {29, 0}}, {2, {29, 27}}, {2, {29, 28}}, {0, {0, 0}}}},  // from Punct
}};

}  // namespace detail

constexpr TextLatch TextLatchBetween(TextSubMode from, TextSubMode to) {
  return detail::kLatches[static_cast<std::size_t>(from)][static_cast<std::size_t>(to)];
}

constexpr std::uint8_t kTextPunctShift = 29;  // in Alpha, Lower and Mixed: the next value is Punct
constexpr std::uint8_t kTextAlphaShift = 27;  // in Lower: the next value is Alpha
constexpr std::uint8_t kTextPad = 29;         // fills the second half of a last codeword

// Collects text values and packs them in pairs into codewords, written from
// `out` on (the caller makes room for them). Inline: the planner pushes every
// value of a message through here.
class TextPacker {
 public:
  explicit TextPacker(std::uint16_t* out) : at_(out) {}
  void Push(std::uint8_t value) {
    if (pending_ < 0) {
      pending_ = value;
    } else {
      *at_++ = static_cast<std::uint16_t>(30 * pending_ + value);
      pending_ = -1;
    }
  }
  bool Odd() const { return pending_ >= 0; }
  // Completes a half-filled codeword with the pad value.
  void Flush() {
    if (pending_ >= 0) Push(kTextPad);
  }
  // Where the next codeword goes: codewords of other modes are written there
  // between a Flush and the next Push.
  std::uint16_t*& At() { return at_; }

 private:
  std::uint16_t* at_;
  int pending_ = -1;
};

}  // namespace pdf417
