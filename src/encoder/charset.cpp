// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "encoder/charset.h"

#if __has_include(<iconv.h>)
#include <iconv.h>
#define PDF417_HAVE_ICONV 1
#elif defined(_WIN32)
// The code pages' conversion (kernel32), without the min and max macros.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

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

#ifdef PDF417_HAVE_ICONV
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

#endif

Conversion ConverterFailed() {
  Conversion failed;
  failed.status = ConvertStatus::kFailed;
  return failed;
}

// The character of `length` bytes at `at` in `text`, which the set lacks.
Conversion& NotInSet(std::span<const std::uint8_t> text, std::size_t at, std::size_t length, char32_t value,
                     Conversion& result) {
  result.status = ConvertStatus::kNotInSet;
  result.offset = at;
  result.codePoint = value;
  result.shown.assign(text.begin() + static_cast<std::ptrdiff_t>(at),
                      text.begin() + static_cast<std::ptrdiff_t>(at + length));
  return result;
}

#if !defined(PDF417_HAVE_ICONV) && defined(_WIN32)
// Without iconv, Windows converts with its own code pages. Some are the set
// with a vendor's additions, which the set itself does not have: those
// characters are refused, as iconv refuses them.
enum class Within {
  kAll,        // the code page is the set
  kWindows,    // windows-125x: not the C1 controls, which Windows keeps in the bytes the set leaves empty
  kEuc,        // two bytes of 0xA1 ... 0xFE each (949 for EUC-KR, 936 for GB2312)
  kShiftJis,   // JIS X 0201's katakana and JIS X 0208's leads, no NEC or IBM rows (932)
  kBig5,       // Big5's leads 0xA1 ... 0xF9 (950)
  kUnicode,    // GB18030 (54936), which has every character
};

struct CodePage {
  int eci;
  UINT page;
  Within within;
};

// Windows has no code page for ISO-8859-10, -11 (874 is Windows' own
// superset of it), -14 and -16: those sets stay refused.
constexpr CodePage kCodePages[] = {
    {2, 437, Within::kAll},        {4, 28592, Within::kAll},       {5, 28593, Within::kAll},
    {6, 28594, Within::kAll},      {7, 28595, Within::kAll},       {8, 28596, Within::kAll},
    {9, 28597, Within::kAll},      {10, 28598, Within::kAll},      {11, 28599, Within::kAll},
    {15, 28603, Within::kAll},     {17, 28605, Within::kAll},      {20, 932, Within::kShiftJis},
    {21, 1250, Within::kWindows},  {22, 1251, Within::kWindows},   {23, 1252, Within::kWindows},
    {28, 950, Within::kBig5},      {29, 936, Within::kEuc},        {30, 949, Within::kEuc},
    {32, 54936, Within::kUnicode},
};

// Whether the bytes a code page gave one character (not ASCII) are the
// set's own. Windows keeps the vendors' characters, and the bytes an
// ISO-8859 set leaves empty, in the private use area, which no set but
// GB18030 has.
bool InSet(Within within, char32_t value, const std::uint8_t* bytes, int length) {
  if (within == Within::kUnicode) return true;
  if (value >= 0xE000 && value <= 0xF8FF) return false;
  const auto in = [](std::uint8_t b, std::uint8_t low, std::uint8_t high) { return b >= low && b <= high; };
  switch (within) {
    case Within::kAll:
    case Within::kUnicode:
      return true;
    case Within::kWindows:
      return value > 0x9F;
    case Within::kEuc:
      return length == 2 && in(bytes[0], 0xA1, 0xFE) && in(bytes[1], 0xA1, 0xFE);
    case Within::kShiftJis:
      if (length == 1) return in(bytes[0], 0xA1, 0xDF);
      return length == 2 && (in(bytes[0], 0x81, 0x84) || in(bytes[0], 0x88, 0x9F) || in(bytes[0], 0xE0, 0xEA));
    case Within::kBig5:
      return length == 2 && in(bytes[0], 0xA1, 0xF9);
  }
  return false;
}

// `value` as one or two UTF-16 units at `units`: how many.
int ToUtf16(char32_t value, wchar_t* units) {
  if (value < 0x10000) {
    units[0] = static_cast<wchar_t>(value);
    return 1;
  }
  units[0] = static_cast<wchar_t>(0xD800 + ((value - 0x10000) >> 10));
  units[1] = static_cast<wchar_t>(0xDC00 + ((value - 0x10000) & 0x3FF));
  return 2;
}

// UTF-16 units in the code page, up to `room` bytes: how many, 0 when the
// page lacks one of the characters, -1 when the system cannot convert.
int ToCodePage(const CodePage& page, const wchar_t* units, int count, std::uint8_t* to, int room) {
  char* bytes = reinterpret_cast<char*>(to);
  if (page.within == Within::kUnicode) {
    // 54936 takes neither the best-fit flag nor a default character, and
    // needs neither: every character has its bytes there. The flag it does
    // take refuses what is not UTF-16, which valid UTF-8 never gives.
    const int n = WideCharToMultiByte(page.page, WC_ERR_INVALID_CHARS, units, count, bytes, room, nullptr, nullptr);
    return n > 0 ? n : GetLastError() == ERROR_NO_UNICODE_TRANSLATION ? 0 : -1;
  }
  // No best fit ('A' for 'Ā'), and the default character told apart from a
  // '?' of the text.
  BOOL usedDefault = FALSE;
  const int n = WideCharToMultiByte(page.page, WC_NO_BEST_FIT_CHARS, units, count, bytes, room, nullptr, &usedDefault);
  if (n <= 0) return -1;
  return usedDefault ? 0 : n;
}

// `text` (valid UTF-8) appended to `out` a character at a time, so that
// each one's bytes are held to the set and a refused one is named where it
// is; on failure `out` is as it was.
Conversion ConvertEach(std::span<const std::uint8_t> text, const CodePage& page, std::vector<std::uint8_t>& out) {
  Conversion result;
  const std::size_t start = out.size();
  for (std::size_t at = 0; at < text.size(); ++result.character) {
    char32_t value = 0;
    const std::size_t length = DecodeOne(text, at, value);
    if (value < 0x80) {
      // ASCII is ASCII in every one of these pages.
      out.push_back(static_cast<std::uint8_t>(value));
      at += length;
      continue;
    }
    wchar_t units[2];
    std::uint8_t bytes[4];
    const int n = ToCodePage(page, units, ToUtf16(value, units), bytes, 4);
    if (n < 0) {
      out.resize(start);
      return ConverterFailed();
    }
    if (n == 0 || !InSet(page.within, value, bytes, n)) {
      out.resize(start);
      return NotInSet(text, at, length, value, result);
    }
    out.insert(out.end(), bytes, bytes + n);
    at += length;
  }
  result.character = 0;
  return result;
}

// Characters a call converts at once.
constexpr std::size_t kChunk = 256;

// `count` characters (`values`, as `units`) appended to `out` in one call,
// when all of them are in the set; false, with `out` as it was, when one is
// not or its bytes cannot be told apart (ConvertEach then finds which).
bool ConvertChunk(const CodePage& page, const bool* lead, const wchar_t* units, int unitCount, const char32_t* values,
                  std::size_t count, std::vector<std::uint8_t>& out) {
  const std::size_t before = out.size();
  // No character takes more than four bytes, nor a unit more than its
  // character does.
  out.resize(before + 4 * static_cast<std::size_t>(unitCount));
  const int n = ToCodePage(page, units, unitCount, out.data() + before, 4 * unitCount);
  bool whole = n > 0;
  if (whole && page.within != Within::kUnicode) {
    // Each character's bytes: one, or two after a lead byte.
    const std::uint8_t* bytes = out.data() + before;
    int at = 0;
    for (std::size_t i = 0; whole && i < count; ++i) {
      const int length = at < n && lead[bytes[at]] ? 2 : 1;
      whole = at + length <= n && (values[i] < 0x80 || InSet(page.within, values[i], bytes + at, length));
      at += length;
    }
    whole = whole && at == n;
  }
  out.resize(whole ? before + static_cast<std::size_t>(n) : before);
  return whole;
}

// `text` (valid UTF-8) appended to `out` in the code page; on failure `out`
// is as it was.
Conversion ConvertWithCodePage(std::span<const std::uint8_t> text, const CodePage& page,
                               std::vector<std::uint8_t>& out) {
  // A system without the page (Wine has no 54936) cannot write the set at
  // all, whatever the text.
  CPINFO info;
  if (!IsValidCodePage(page.page) || !GetCPInfo(page.page, &info)) return ConverterFailed();
  bool lead[256] = {};
  for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2) {
    for (int b = info.LeadByte[i]; b <= info.LeadByte[i + 1]; ++b) lead[b] = true;
  }
  const std::size_t start = out.size();
  std::size_t characters = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t first = at;
    wchar_t units[2 * kChunk];
    char32_t values[kChunk];
    int unitCount = 0;
    std::size_t count = 0;
    for (; at < text.size() && count < kChunk; ++count) {
      at += DecodeOne(text, at, values[count]);
      unitCount += ToUtf16(values[count], units + unitCount);
    }
    if (!ConvertChunk(page, lead, units, unitCount, values, count, out)) {
      Conversion each = ConvertEach(text.subspan(first, at - first), page, out);
      if (each.status != ConvertStatus::kOk) {
        out.resize(start);
        each.offset += first;
        each.character += characters;
        return each;
      }
    }
    characters += count;
  }
  return {};
}
#endif

}  // namespace

Conversion CheckUtf8(std::span<const std::uint8_t> text) {
  Conversion result;
  for (std::size_t at = 0; at < text.size(); ++result.character) {
    char32_t value = 0;
    const std::size_t length = DecodeOne(text, at, value);
    if (length == 0) {
      result.status = ConvertStatus::kMalformed;
      result.offset = at;
      result.shown.assign(1, static_cast<char>(text[at]));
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
#ifndef PDF417_HAVE_ICONV
  // Without iconv the sets that are plain arithmetic on the code points,
  // ISO-8859-1 and UTF-16, are worked out here; on Windows the code pages
  // do the others.
  if (set.eci != 3 && set.eci != 25 && set.eci != 33) {
#ifdef _WIN32
    for (const CodePage& page : kCodePages) {
      if (page.eci == set.eci) return ConvertWithCodePage(text, page, out);
    }
#endif
    return ConverterFailed();
  }
  for (std::size_t at = 0; at < text.size(); ++result.character) {
    char32_t value = 0;
    const std::size_t length = DecodeOne(text, at, value);
    if (set.eci == 3) {
      if (value > 0xFF) return NotInSet(text, at, length, value, result);
      out.push_back(static_cast<std::uint8_t>(value));
    } else {
      const bool big = set.eci == 25;
      auto unit = [&out, big](char32_t u) {
        const auto high = static_cast<std::uint8_t>(u >> 8), low = static_cast<std::uint8_t>(u);
        out.push_back(big ? high : low);
        out.push_back(big ? low : high);
      };
      if (value >= 0x10000) {
        unit(0xD800 + ((value - 0x10000) >> 10));
        unit(0xDC00 + ((value - 0x10000) & 0x3FF));
      } else {
        unit(value);
      }
    }
    at += length;
  }
  result.character = 0;
  return result;
#else
  const Converter converter(set.converter);
  if (!converter.ok()) return ConverterFailed();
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
    if (error != EILSEQ) return ConverterFailed();
    // The text is valid UTF-8, so iconv stopped at a character the set lacks.
    const auto offset = static_cast<std::size_t>(in - reinterpret_cast<const char*>(text.data()));
    for (std::size_t i = 0; i < offset;) {
      char32_t value = 0;
      i += DecodeOne(text, i, value);
      ++result.character;
    }
    char32_t value = 0;
    const std::size_t length = DecodeOne(text, offset, value);
    return NotInSet(text, offset, length, value, result);
  }
  out.resize(out.size() - toLeft);
  return result;
#endif
}

long StreamConverter::Read(std::uint8_t* buffer, std::size_t size) {
  while (given_ == out_.size() && !ended_) {
    out_.clear();
    given_ = 0;
    std::uint8_t piece[4096];
    const long got = source_(piece, sizeof piece);
    if (got < 0 || static_cast<unsigned long>(got) > sizeof piece) return -1;
    pending_.insert(pending_.end(), piece, piece + got);
    ended_ = got == 0;
    // Up to the last whole character; at the end, all of it (a cut
    // character is then malformed).
    std::size_t whole = pending_.size();
    if (!ended_) {
      std::size_t lead = whole;
      while (lead > 0 && whole - lead < 4 && (pending_[lead - 1] & 0xC0) == 0x80) --lead;
      if (lead > 0) {
        const std::uint8_t first = pending_[lead - 1];
        const std::size_t needs = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
        if (whole - (lead - 1) < needs) whole = lead - 1;
      }
    }
    const std::span<const std::uint8_t> text(pending_.data(), whole);
    Conversion converted = ConvertUtf8(text, set_, out_);
    if (converted.status != ConvertStatus::kOk) {
      converted.offset += offset_;
      converted.character += characters_;
      failure_ = converted;
      return -1;
    }
    for (std::uint8_t b : text) characters_ += (b & 0xC0) != 0x80;
    offset_ += whole;
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(whole));
  }
  const std::size_t n = std::min(size, out_.size() - given_);
  std::copy_n(out_.begin() + static_cast<std::ptrdiff_t>(given_), n, buffer);
  given_ += n;
  return static_cast<long>(n);
}

void StreamConverter::Restart() {
  pending_.clear();
  out_.clear();
  given_ = offset_ = characters_ = 0;
  ended_ = false;
  failure_ = {};
}

}  // namespace pdf417
