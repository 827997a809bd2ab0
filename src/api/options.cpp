// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "api/options.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <optional>

#include "encoder/eci.h"

namespace pdf417 {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// The value as a message shows it: as typed when that is short and plain,
// else quoted, with other bytes escaped and a long one cut.
std::string Shown(std::string_view value) {
  constexpr std::size_t kLongest = 40;
  bool plain = !value.empty() && value.size() <= kLongest;
  for (char c : value) plain = plain && c > ' ' && c < 127 && c != '"';
  if (plain) return std::string(value);
  std::string out = "\"";
  for (std::size_t i = 0; i < value.size() && i < kLongest; ++i) {
    const auto c = static_cast<unsigned char>(value[i]);
    if (c >= ' ' && c < 127 && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      std::array<char, 8> escaped{};
      std::snprintf(escaped.data(), escaped.size(), "\\x%02x", c);
      out += escaped.data();
    }
  }
  if (value.size() > kLongest) out += "...";
  return out + "\"";
}

// Digits only: no sign, no spaces, no base prefix.
std::optional<std::int64_t> ParseInteger(std::string_view text) {
  if (text.empty() || text.size() > 12) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::int64_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// Digits with at most one decimal point: no exponent, no NaN or infinity.
std::optional<double> ParseDecimal(std::string_view text) {
  if (text.empty() || text.size() > 24) return std::nullopt;
  int digits = 0, points = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c == '.') {
      ++points;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0 || points > 1) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value,
                                            std::chars_format::fixed);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<bool> ParseBoolean(std::string_view text) {
  for (std::string_view yes : {"true", "yes", "on", "1"}) {
    if (SameWord(text, yes)) return true;
  }
  for (std::string_view no : {"false", "no", "off", "0"}) {
    if (SameWord(text, no)) return false;
  }
  return std::nullopt;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Lower(c);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// "#RRGGBB", the "#" optional.
std::optional<ColorRef> ParseColor(std::string_view text) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (text.size() != 6) return std::nullopt;
  std::array<int, 3> rgb{};
  for (std::size_t i = 0; i < 3; ++i) {
    const int high = HexDigit(text[2 * i]), low = HexDigit(text[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    rgb[i] = high * 16 + low;
  }
  return RgbColor(rgb[0], rgb[1], rgb[2]);
}

constexpr std::int64_t kLargestImageSide = 100000;

// One option: how it reads its text into a copy of the options. False for a
// value it does not take; `allowed` then finishes the message.
struct OptionEntry {
  std::string_view name;
  std::string_view allowed;
  bool (*apply)(Options& options, std::string_view value);
};

template <std::int64_t Low, std::int64_t High>
std::optional<int> IntegerIn(std::string_view value) {
  const auto n = ParseInteger(value);
  if (!n || *n < Low || *n > High) return std::nullopt;
  return static_cast<int>(*n);
}

// Above 0 and at most High.
template <int High>
std::optional<double> PositiveUpTo(std::string_view value) {
  const auto x = ParseDecimal(value);
  if (!x || !(*x > 0.0) || *x > High) return std::nullopt;
  return *x;
}

const OptionEntry kOptions[] = {
    {"ec-level", "0 to 8 or auto",
     [](Options& o, std::string_view v) {
       if (SameWord(v, "auto")) return o.ecLevel = -1, true;
       const auto n = IntegerIn<0, 8>(v);
       return n ? (o.ecLevel = *n, true) : false;
     }},
    {"columns", "1 to 30 or auto",
     [](Options& o, std::string_view v) {
       if (SameWord(v, "auto")) return o.columns = 0, true;
       const auto n = IntegerIn<1, 30>(v);
       return n ? (o.columns = *n, true) : false;
     }},
    {"min-rows", "3 to 90",
     [](Options& o, std::string_view v) {
       const auto n = IntegerIn<3, 90>(v);
       return n ? (o.minimumRows = *n, true) : false;
     }},
    {"compact", "true or false",
     [](Options& o, std::string_view v) {
       const auto b = ParseBoolean(v);
       return b ? (o.compact = *b, true) : false;
     }},
    {"orientation", "0, 90, 180 or 270",
     [](Options& o, std::string_view v) {
       const auto n = ParseInteger(v);
       if (!n || *n % 90 != 0 || *n > 270) return false;
       return o.orientation = static_cast<int>(*n / 90), true;
     }},
    {"frame", "none, dashed or solid",
     [](Options& o, std::string_view v) {
       const std::string_view styles[] = {"none", "dashed", "solid"};
       for (int i = 0; i < 3; ++i) {
         if (SameWord(v, styles[i])) return o.frameStyle = i, true;
       }
       return false;
     }},
    {"bar-color", "a colour #RRGGBB",
     [](Options& o, std::string_view v) {
       const auto c = ParseColor(v);
       return c ? (o.barColor = *c, true) : false;
     }},
    {"background-color", "a colour #RRGGBB",
     [](Options& o, std::string_view v) {
       const auto c = ParseColor(v);
       return c ? (o.backgroundColor = *c, true) : false;
     }},
    {"size", "WxH (1 to 100000 pixels each) or auto",
     [](Options& o, std::string_view v) {
       if (SameWord(v, "auto")) return o.imageWidth = o.imageHeight = 0, true;
       const std::size_t x = v.find_first_of("xX");
       if (x == std::string_view::npos) return false;
       const auto w = IntegerIn<1, kLargestImageSide>(v.substr(0, x));
       const auto h = IntegerIn<1, kLargestImageSide>(v.substr(x + 1));
       if (!w || !h) return false;
       o.imageWidth = *w;
       o.imageHeight = *h;
       return true;
     }},
    {"quiet-zone", "0 to 100 modules",
     [](Options& o, std::string_view v) {
       const auto n = IntegerIn<0, 100>(v);
       return n ? (o.quietZone = *n, true) : false;
     }},
    {"x-dimension", "above 0 and at most 10 centimetres",
     [](Options& o, std::string_view v) {
       const auto x = PositiveUpTo<10>(v);
       if (!x) return false;
       o.xDimension = *x;
       o.moduleWidth = 0;
       return true;
     }},
    {"dpi", "1 to 10000",
     [](Options& o, std::string_view v) {
       const auto n = IntegerIn<1, 10000>(v);
       if (!n) return false;
       o.dpi = *n;
       o.dpiSet = true;
       return true;
     }},
    {"module-width", "1 to 100 pixels",
     [](Options& o, std::string_view v) {
       const auto n = IntegerIn<1, 100>(v);
       return n ? (o.moduleWidth = *n, true) : false;
     }},
    {"row-height", "1 to 1000 pixels",
     [](Options& o, std::string_view v) {
       const auto n = IntegerIn<1, 1000>(v);
       return n ? (o.rowHeight = *n, true) : false;
     }},
    {"ratio", "above 0 and at most 100",
     [](Options& o, std::string_view v) {
       const auto x = PositiveUpTo<100>(v);
       if (!x) return false;
       o.ratio = *x;
       o.rowHeight = 0;
       return true;
     }},
    {"compaction", "auto, text, numeric or byte",
     [](Options& o, std::string_view v) {
       const std::pair<std::string_view, Compaction> modes[] = {
           {"auto", Compaction::kAuto}, {"text", Compaction::kText},
           {"numeric", Compaction::kNumeric}, {"byte", Compaction::kByte}};
       for (const auto& [word, mode] : modes) {
         if (SameWord(v, word)) return o.compaction = mode, true;
       }
       return false;
     }},
    {"allow-empty", "true or false",
     [](Options& o, std::string_view v) {
       const auto b = ParseBoolean(v);
       return b ? (o.allowEmpty = *b, true) : false;
     }},
    {"macro", "true or false",
     [](Options& o, std::string_view v) {
       const auto b = ParseBoolean(v);
       return b ? (o.macro = *b, true) : false;
     }},
    {"macro-file-id", "groups of three digits, each 000 to 899, 30 digits at most, or auto",
     [](Options& o, std::string_view v) {
       if (SameWord(v, "auto")) return o.macroFileId.clear(), true;
       if (v.empty() || v.size() % 3 != 0 || v.size() > 30) return false;
       for (std::size_t i = 0; i < v.size(); i += 3) {
         const auto group = ParseInteger(v.substr(i, 3));
         if (!group || *group > 899) return false;
       }
       o.macroFileId = std::string(v);
       return true;
     }},
    {"macro-file-name", "printable ASCII, tab, line feed or carriage return, 100 characters at most",
     [](Options& o, std::string_view v) {
       if (v.size() > 100) return false;
       for (char c : v) {
         const auto b = static_cast<unsigned char>(c);
         if (!((b >= 32 && b <= 126) || b == 9 || b == 10 || b == 13)) return false;
       }
       o.macroFileName = std::string(v);
       return true;
     }},
    {"macro-segment-count", "true or false",
     [](Options& o, std::string_view v) {
       const auto b = ParseBoolean(v);
       return b ? (o.macroSegmentCount = *b, true) : false;
     }},
    {"eci", "none or 0 to 811799",
     [](Options& o, std::string_view v) {
       if (SameWord(v, "none")) return o.eci = -1, true;
       const auto n = IntegerIn<0, kMaxEci>(v);
       return n ? (o.eci = *n, true) : false;
     }},
    {"charset",
     "none, auto, utf-8, iso-8859-1 to iso-8859-16 (not 12), cp437, windows-1250 to windows-1252, shift_jis, "
     "gb18030, gb2312, big5, euc-kr, utf-16be or utf-16le",
     [](Options& o, std::string_view v) {
       if (SameWord(v, "none")) return o.charset.clear(), true;
       if (SameWord(v, "auto")) return o.charset = "auto", true;
       const CharacterSet* set = FindCharacterSet(v);
       return set ? (o.charset = std::string(set->name), true) : false;
     }},
    {"eci-for-ascii", "true or false",
     [](Options& o, std::string_view v) {
       const auto b = ParseBoolean(v);
       return b ? (o.eciForAscii = *b, true) : false;
     }},
};

}  // namespace

OptionStatus SetOption(Options& options, std::string_view name, std::string_view value,
                       std::string& message) {
  for (const OptionEntry& entry : kOptions) {
    if (!SameWord(name, entry.name)) continue;
    Options changed = options;
    if (!entry.apply(changed, value)) {
      message = std::string(entry.name) + ": " + Shown(value) + " is not " + std::string(entry.allowed);
      return OptionStatus::kBadValue;
    }
    options = changed;
    return OptionStatus::kOk;
  }
  message = "unknown option " + Shown(name);
  return OptionStatus::kUnknownName;
}

}  // namespace pdf417
