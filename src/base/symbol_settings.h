// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace pdf417 {

// 0x00BBGGRR: red in the low byte, as Windows keeps colours.
using ColorRef = std::uint32_t;

constexpr ColorRef RgbColor(int red, int green, int blue) {
  return static_cast<ColorRef>(red) | static_cast<ColorRef>(green) << 8 |
         static_cast<ColorRef>(blue) << 16;
}

constexpr ColorRef kWhite = 0x00FFFFFF;
constexpr ColorRef kBlack = 0x00000000;

// The two colours every process of the user shares; one render reads them once.
struct Colors {
  ColorRef backgroundColor = kWhite;
  ColorRef barColor = kBlack;
};

// The most pixels a picture may have unless its options say otherwise:
// enough for any real label, and a bound on what one picture may allocate.
constexpr std::int64_t kDefaultMaxPixels = std::int64_t{1} << 28;
// Each side of an image, in pixels.
constexpr std::int64_t kLargestImageSide = 100000;

// Room for the longest message a host may set, and its terminating zero.
constexpr std::size_t kMessageStoreSize = 5004;
constexpr std::size_t kMaxMessageLength = kMessageStoreSize - 1;

// The per-process settings. A zero-filled record is the state at load; the
// configuration calls below are the only writers, except `columns`, which the
// encoder replaces with the column count it settles on.
struct SymbolSettings {
  std::int32_t imageWidth = 0;
  std::int32_t imageHeight = 0;
  std::array<std::uint8_t, kMessageStoreSize> message{};
  std::size_t messageLength = 0;  // bytes before the terminator; may hold zero bytes
  float xDimension = 0.0f;        // centimetres per module
  float rowHeightRatio = 0.0f;    // row height as a multiple of the module width
  std::int32_t ecParameter = 0;   // error-correction level minus one
  std::uint32_t compactForm = 0;  // 0 full form, else compact (0 ... 255)
  std::int32_t minimumRows = 0;
  std::int32_t columns = 0;
  std::int32_t orientation = 0;  // 0, 90 ccw, 180, 90 cw
  std::int16_t frameStyle = 0;   // 0 none, 1 dashed, 2 solid

  std::span<const std::uint8_t> Message() const { return {message.data(), messageLength}; }
};

}  // namespace pdf417
