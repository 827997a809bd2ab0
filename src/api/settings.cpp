// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "api/settings.h"

#include <algorithm>
#include <cstring>

#include "encoder/symbol_codewords.h"

namespace pdf417 {

// Holds the configuration calls' writes to the settings: a number out of range is replaced by a
// fixed default, with no report to the caller. The defaults stand both in the full reset and in
// the setters that fall back to them, so a change to one needs the same change in the other.
// Message text ends in one bounded copy, which keeps the length and the terminating zero in step.
void SetDefault(SymbolSettings& settings, SymbolCodewords& codewords, Colors& colors) {
  settings.minimumRows = 10;
  settings.frameStyle = 0;
  settings.columns = 2;
  settings.rowHeightRatio = 3.0f;
  settings.ecParameter = 2;
  settings.orientation = 0;
  settings.xDimension = 0.07f;
  settings.compactForm = 0;
  SetMessage(settings, "12");
  settings.imageHeight = 300;
  settings.imageWidth = 500;
  colors = Colors{};
  codewords.rowCount = 2;
  codewords.columnCount = 2;
}

void SetSize(SymbolSettings& settings, std::int32_t width, std::int32_t height) {
  // Each side falls back by itself: width 0 with height 800 gives 500 x 800.
  settings.imageHeight = height <= 0 ? 300 : height;
  settings.imageWidth = width <= 0 ? 500 : width;
}

void SetMessage(SymbolSettings& settings, const char* text) {
  // Cut to the store, so it always fits; an empty span copies nothing, null or not.
  const std::size_t length = text == nullptr ? 0 : strnlen(text, kMaxMessageLength);
  SetMessageBytes(settings, {reinterpret_cast<const std::uint8_t*>(text), length});
}

bool SetMessageBytes(SymbolSettings& settings, std::span<const std::uint8_t> bytes) {
  if (bytes.size() > kMaxMessageLength) return false;
  std::copy(bytes.begin(), bytes.end(), settings.message.begin());
  // The longest message, 5003 bytes, puts this zero at index 5003, the last of the store. Older
  // bytes may remain behind it, so readers must go by messageLength.
  settings.message[bytes.size()] = 0;
  settings.messageLength = bytes.size();
  return true;
}

void SetInfo1(SymbolSettings& settings, std::int32_t errorCorrection, double xDimension,
              double ratio, std::uint8_t compact) {
  settings.ecParameter = errorCorrection >= 0 && errorCorrection <= 8 ? errorCorrection : 2;
  // The comparisons are false for NaN, which therefore takes the default.
  settings.xDimension = xDimension > 0.0 ? static_cast<float>(xDimension) : 0.07f;
  settings.rowHeightRatio = ratio > 0.0 ? static_cast<float>(ratio) : 3.0f;
  settings.compactForm = compact;
}

void SetInfo2(SymbolSettings& settings, std::int32_t minimumRows, std::int32_t columns,
              std::int32_t orientation, std::int32_t frameStyle) {
  // A value outside takes the default, not the nearest bound: 30 becomes 10, not 29.
  settings.minimumRows = minimumRows >= 2 && minimumRows <= 29 ? minimumRows : 10;
  settings.columns = columns >= 2 && columns <= 29 ? columns : 2;
  settings.frameStyle = static_cast<std::int16_t>(frameStyle >= 0 && frameStyle <= 2 ? frameStyle : 0);
  settings.orientation = orientation >= 0 && orientation <= 3 ? orientation : 0;
}

ColorRef ValidatedColor(std::int32_t red, std::int32_t green, std::int32_t blue) {
  // Components are not clamped: 300, 20, 10 becomes 0, 20, 10, which packs to 0x000A1400.
  auto component = [](std::int32_t value) { return value >= 0 && value <= 255 ? value : 0; };
  return RgbColor(component(red), component(green), component(blue));
}

}  // namespace pdf417
