// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "encoder/eci.h"

namespace pdf417 {

// UTF-8 text converted to the bytes of a character set (iconv does the
// multi-byte sets, or on Windows the system's code pages), for the charset
// option.

enum class ConvertStatus { kOk, kMalformed, kNotInSet, kFailed };

struct Conversion {
  ConvertStatus status = ConvertStatus::kOk;
  std::size_t offset = 0;       // kMalformed, kNotInSet: the byte of the text where it is
  std::size_t character = 0;    // and the character's place, 0 for the first
  char32_t codePoint = 0;       // kNotInSet: the character the set lacks
  std::string shown;            // kNotInSet: its UTF-8 bytes; kMalformed: the byte
};

// The first place where `text` is not UTF-8 (a stray, truncated or
// overlong sequence, a surrogate, a value past U+10FFFF), as kMalformed;
// kOk when it is.
Conversion CheckUtf8(std::span<const std::uint8_t> text);

// Whether every byte is ASCII (below 0x80).
bool IsAscii(std::span<const std::uint8_t> text);

// Appends `text` in `set` to `out`; on failure `out` is as it was.
Conversion ConvertUtf8(std::span<const std::uint8_t> text, const CharacterSet& set, std::vector<std::uint8_t>& out);

// UTF-8 text read from a source in pieces, given in `set` as it comes: each
// piece up to the last whole character is converted, the rest waits for the
// next. Offsets and character counts in a failure are from the start of the
// text.
class StreamConverter {
 public:
  // Fills up to `size` bytes and returns how many, 0 at the end, -1 when it
  // cannot be read.
  using Source = std::function<long(std::uint8_t* buffer, std::size_t size)>;
  StreamConverter(const CharacterSet& set, Source source) : set_(set), source_(std::move(source)) {}

  // As Source; -1 also for text that cannot be converted (failure() says
  // why: kOk there means that the source failed).
  long Read(std::uint8_t* buffer, std::size_t size);
  // Back to the start of the text, for a second reading.
  void Restart();
  const Conversion& failure() const { return failure_; }

 private:
  const CharacterSet& set_;
  Source source_;
  std::vector<std::uint8_t> pending_;  // UTF-8 read but not converted: a character's first bytes
  std::vector<std::uint8_t> out_;      // converted, not yet given
  std::size_t given_ = 0;              // of out_
  std::size_t offset_ = 0, characters_ = 0;  // of pending_[0] in the text
  bool ended_ = false;
  Conversion failure_;
};

}  // namespace pdf417
