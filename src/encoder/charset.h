// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "encoder/eci.h"

namespace pdf417 {

// UTF-8 text converted to the bytes of a character set (iconv does the
// multi-byte sets), for the charset option.

enum class ConvertStatus { kOk, kMalformed, kNotInSet, kFailed };

struct Conversion {
  ConvertStatus status = ConvertStatus::kOk;
  std::size_t offset = 0;       // kMalformed, kNotInSet: the byte of the text where it is
  std::size_t character = 0;    // and the character's place, 0 for the first
  char32_t codePoint = 0;       // kNotInSet: the character the set lacks
};

// The first place where `text` is not UTF-8 (a stray, truncated or
// overlong sequence, a surrogate, a value past U+10FFFF), as kMalformed;
// kOk when it is.
Conversion CheckUtf8(std::span<const std::uint8_t> text);

// Whether every byte is ASCII (below 0x80).
bool IsAscii(std::span<const std::uint8_t> text);

// Appends `text` in `set` to `out`; on failure `out` is as it was.
Conversion ConvertUtf8(std::span<const std::uint8_t> text, const CharacterSet& set, std::vector<std::uint8_t>& out);

}  // namespace pdf417
