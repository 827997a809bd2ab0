// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>

#include "base/symbol_settings.h"

namespace pdf417 {

struct SymbolCodewords;

// Each returns the settings a configuration call leaves; out-of-range values
// are replaced silently, as hosts of this library expect.
void SetDefault(SymbolSettings& settings, SymbolCodewords& codewords, Colors& colors);
void SetSize(SymbolSettings& settings, std::int32_t width, std::int32_t height);
// Copies up to the first zero byte, at most kMaxMessageLength bytes; null sets "".
void SetMessage(SymbolSettings& settings, const char* text);
// Copies the bytes as they stand, zero bytes included; false (and the message
// unchanged) when they do not fit the store.
bool SetMessageBytes(SymbolSettings& settings, std::span<const std::uint8_t> bytes);
void SetInfo1(SymbolSettings& settings, std::int32_t errorCorrection, double xDimension,
              double ratio, std::uint8_t compact);
void SetInfo2(SymbolSettings& settings, std::int32_t minimumRows, std::int32_t columns,
              std::int32_t orientation, std::int32_t frameStyle);
ColorRef ValidatedColor(std::int32_t red, std::int32_t green, std::int32_t blue);

}  // namespace pdf417
