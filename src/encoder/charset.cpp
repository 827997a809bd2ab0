// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "encoder/charset.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace pdf417 {
namespace {

// The length of the UTF-8 sequence at `at` and its value; 0 when malformed.
std::size_t DecodeOne(std::span<const std::uint8_t> text, std::size_t at, char32_t& value) {
  const std::uint8_t lead = text[at];
  if (lead < 0x80) {
    value = lead;
    return 1;
  }
  std::size_t length = 0;
  char32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1Fu, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0Fu, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07u, least = 0x10000;
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const std::uint8_t next = text[at + i];
    if ((next & 0xC0) != 0x80) return 0;
    value = value << 6 | (next & 0x3Fu);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return length;
}

// iconv's descriptor, closed on every path.
class Converter {
 public:
  explicit Converter(const char* to) : cd_(iconv_open(to, "UTF-8")) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

}  // namespace

Conversion CheckUtf8(std::span<const std::uint8_t> text) {
  Conversion result;
  for (std::size_t at = 0; at < text.size(); ++result.character) {
    char32_t value = 0;
    const std::size_t length = DecodeOne(text, at, value);
    if (length == 0) {
      result.status = ConvertStatus::kMalformed;
      result.offset = at;
      return result;
    }
    at += length;
  }
  result.character = 0;
  return result;
}

bool IsAscii(std::span<const std::uint8_t> text) {
  return std::all_of(text.begin(), text.end(), [](std::uint8_t b) { return b < 0x80; });
}

Conversion ConvertUtf8(std::span<const std::uint8_t> text, const CharacterSet& set, std::vector<std::uint8_t>& out) {
  Conversion result = CheckUtf8(text);
  if (result.status != ConvertStatus::kOk) return result;
  if (set.eci == 26) {
    out.insert(out.end(), text.begin(), text.end());
    return result;
  }
  const Converter converter(set.converter);
  if (!converter.ok()) return {ConvertStatus::kFailed};
  // No set takes more than four bytes a character, and UTF-8 has at least one.
  const std::size_t at = out.size();
  out.resize(at + 4 * text.size() + 4);
  char* in = const_cast<char*>(reinterpret_cast<const char*>(text.data()));
  std::size_t inLeft = text.size();
  char* to = reinterpret_cast<char*>(out.data() + at);
  std::size_t toLeft = out.size() - at;
  const bool converted = iconv(converter.get(), &in, &inLeft, &to, &toLeft) != static_cast<std::size_t>(-1) &&
                         iconv(converter.get(), nullptr, nullptr, &to, &toLeft) != static_cast<std::size_t>(-1);
  const int error = errno;
  if (!converted) {
    out.resize(at);
    if (error != EILSEQ) return {ConvertStatus::kFailed};
    // The text is valid UTF-8, so iconv stopped at a character the set lacks.
    result.status = ConvertStatus::kNotInSet;
    result.offset = static_cast<std::size_t>(in - reinterpret_cast<const char*>(text.data()));
    for (std::size_t i = 0; i < result.offset;) {
      char32_t value = 0;
      i += DecodeOne(text, i, value);
      ++result.character;
    }
    DecodeOne(text, result.offset, result.codePoint);
    return result;
  }
  out.resize(out.size() - toLeft);
  return result;
}

}  // namespace pdf417
