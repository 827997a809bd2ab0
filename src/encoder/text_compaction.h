// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

namespace pdf417 {

// Text compaction writes values 0 ... 29, two to a codeword (30 * first +
// second), in four sub-modes. A symbol starts in Alpha, and every latch to
// text (900) returns to it.
enum class TextSubMode : std::uint8_t { kAlpha, kLower, kMixed, kPunct };
constexpr int kTextSubModes = 4;

// The value of `byte` in `mode`, or -1 when the sub-mode has no such character.
int TextValue(TextSubMode mode, std::uint8_t byte);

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
TextLatch TextLatchBetween(TextSubMode from, TextSubMode to);

constexpr std::uint8_t kTextPunctShift = 29;  // in Alpha, Lower and Mixed: the next value is Punct
constexpr std::uint8_t kTextAlphaShift = 27;  // in Lower: the next value is Alpha
constexpr std::uint8_t kTextPad = 29;         // fills the second half of a last codeword

// Collects text values and packs them in pairs into codewords.
class TextPacker {
 public:
  explicit TextPacker(std::vector<std::uint16_t>& out) : out_(out) {}
  void Push(std::uint8_t value) {
    if (pending_ < 0) {
      pending_ = value;
    } else {
      out_.push_back(static_cast<std::uint16_t>(30 * pending_ + value));
      pending_ = -1;
    }
  }
  bool Odd() const { return pending_ >= 0; }
  // Completes a half-filled codeword with the pad value.
  void Flush() {
    if (pending_ >= 0) Push(kTextPad);
  }

 private:
  std::vector<std::uint16_t>& out_;
  int pending_ = -1;
};

}  // namespace pdf417
