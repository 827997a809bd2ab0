// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "api/options.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <optional>
#include <utility>

#include "encoder/eci.h"

namespace pdf417 {
namespace {

// Works on the ASCII range alone, so the locale plays no part and bytes above 127 pass through
// unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The sizes are compared first, which keeps both indexes in range and stops a prefix from
// matching: "tru" is not "true".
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
  // The limit counts bytes of the value, not of the output: an escaped byte takes four characters,
  // so the quoted text can be longer than 40.
  constexpr std::size_t kLongest = 40;
  bool plain = !value.empty() && value.size() <= kLongest;
  // A space is enough to bring in the quotes. Bytes from 128 up fail one of the two bounds whether
  // char is signed or not: as negative numbers they are below ' ', as positive ones above 126.
  for (char c : value) plain = plain && c > ' ' && c < 127 && c != '"';
  if (plain) return std::string(value);
  std::string out = "\"";
  for (std::size_t i = 0; i < value.size() && i < kLongest; ++i) {
    // Unsigned, so that byte E9 is printed as \xe9; a negative char would widen to int and print
    // as \xffffffe9.
    const auto c = static_cast<unsigned char>(value[i]);
    // The backslash is escaped as well, as \x5c, so a typed backslash cannot be mistaken for the
    // start of an escape in the quoted form.
    if (c >= ' ' && c < 127 && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      // An escape is four characters and the closing zero, which fits in eight.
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
  // Twelve digits stay below 10^12, far inside 64 bits, so from_chars cannot overflow and its
  // error needs no check. Leading zeros count towards the twelve.
  if (text.empty() || text.size() > 12) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  // The loop has left nothing but digits, so the result is zero or more; callers that give no
  // lower bound rely on that.
  std::int64_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// Digits with at most one decimal point: no exponent, no NaN or infinity.
std::optional<double> ParseDecimal(std::string_view text) {
  if (text.empty() || text.size() > 24) return std::nullopt;
  // Counting both lets "5", "5." and ".5" through, while a lone "." has no digit and "1.2.3" has
  // too many points.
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
  // from_chars reads a point as the decimal separator whatever the locale, where strtod would
  // follow the locale's own.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value,
                                            std::chars_format::fixed);
  // Both tests are needed: the error reports a value out of range, and the end pointer shows that
  // the whole text was read.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// An empty result means the text is neither word, which differs from a false that was read.
// Callers therefore test the optional for presence first and take its value afterwards.
std::optional<bool> ParseBoolean(std::string_view text) {
  for (std::string_view yes : {"true", "yes", "on", "1"}) {
    if (SameWord(text, yes)) return true;
  }
  for (std::string_view no : {"false", "no", "off", "0"}) {
    if (SameWord(text, no)) return false;
  }
  return std::nullopt;
}

// Gives 0 to 15, or -1 for a character that is no hex digit. Letters are lowered first, so "f" and
// "F" both give 15.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Lower(c);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// CSS's basic colour names, level 1's sixteen.
constexpr std::pair<std::string_view, ColorRef> kColorNames[] = {
    {"black", RgbColor(0, 0, 0)},        {"silver", RgbColor(192, 192, 192)}, {"gray", RgbColor(128, 128, 128)},
    {"white", RgbColor(255, 255, 255)},  {"maroon", RgbColor(128, 0, 0)},     {"red", RgbColor(255, 0, 0)},
    {"purple", RgbColor(128, 0, 128)},   {"fuchsia", RgbColor(255, 0, 255)},  {"green", RgbColor(0, 128, 0)},
    {"lime", RgbColor(0, 255, 0)},       {"olive", RgbColor(128, 128, 0)},    {"yellow", RgbColor(255, 255, 0)},
    {"navy", RgbColor(0, 0, 128)},       {"blue", RgbColor(0, 0, 255)},       {"teal", RgbColor(0, 128, 128)},
    {"aqua", RgbColor(0, 255, 255)}};

// "#RRGGBB" or "#RGB" (the "#" optional), or a basic name.
std::optional<ColorRef> ParseColor(std::string_view text) {
  // Names are tried while a leading "#" is still there, so "#red" does not match one. It goes on
  // to the hex digits and is refused at the "r".
  for (const auto& [name, color] : kColorNames) {
    if (SameWord(text, name)) return color;
  }
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (text.size() != 6 && text.size() != 3) return std::nullopt;
  // Digits per channel: 2 for the six-digit form, 1 for the three-digit form.
  const std::size_t digits = text.size() / 3;
  std::array<int, 3> rgb{};
  for (std::size_t i = 0; i < 3; ++i) {
    // With one digit a channel, both indexes fall on the same character. For "F80" the channels
    // read F, 8 and 0, and multiplying by 17 gives 255, 136 and 0.
    const int high = HexDigit(text[digits * i]), low = HexDigit(text[digits * i + digits - 1]);
    if (high < 0 || low < 0) return std::nullopt;
    rgb[i] = digits == 2 ? high * 16 + low : high * 17;  // #RGB doubles each digit: #F80 is #FF8800
  }
  return RgbColor(rgb[0], rgb[1], rgb[2]);
}

std::string Boolean(bool value) { return value ? "true" : "false"; }

std::string Integer(std::int64_t value) { return std::to_string(value); }

// The shortest digits that read back as the same double, never an exponent:
// the form ParseDecimal takes.
std::string Decimal(double value) {
  // Fixed notation writes out the zeros after the point, so 0.07 stays "0.07" instead of turning
  // into "7e-02".
  std::array<char, 64> text{};
  const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  // to_chars writes no closing zero, so the string has to be built up to end rather than from the
  // array as a C string.
  return error == std::errc() ? std::string(text.data(), end) : std::string("0");
}

std::string Color(ColorRef color) {
  // Red is in the lowest byte and blue in the third, the reverse of the text's order: 0x0080FF is
  // written "#FF8000". The array holds exactly the "#", six digits and the closing zero.
  std::array<char, 8> text{};
  std::snprintf(text.data(), text.size(), "#%02X%02X%02X", static_cast<unsigned>(color & 0xFF),
                static_cast<unsigned>((color >> 8) & 0xFF), static_cast<unsigned>((color >> 16) & 0xFF));
  return text.data();
}

// The bounds are checked on the 64-bit value before it is narrowed, so a large number is refused
// rather than wrapped into the range. Both bounds must themselves fit an int.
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
  // Zero passes ParseDecimal, so "0" and "0.00" are turned away here.
  if (!x || !(*x > 0.0) || *x > High) return std::nullopt;
  return *x;
}

// These names repeat kColorNames by hand; a name added to that table must be added to both
// messages too, or they will leave out a colour that is accepted.
constexpr std::string_view kColorsAllowed =
    "a colour: #RRGGBB, #RGB or black, silver, gray, white, maroon, red, purple, fuchsia, green, lime, olive, "
    "yellow, navy, blue, teal or aqua";
// A list of its own, because transparent is a word that the background-color row takes itself and
// ParseColor does not know.
constexpr std::string_view kBackgroundsAllowed =
    "a colour: #RRGGBB, #RGB, black, silver, gray, white, maroon, red, purple, fuchsia, green, lime, olive, "
    "yellow, navy, blue, teal or aqua, or transparent";

// The position in this array is the number stored in frameStyle, and the array is indexed with it
// to get the word back. Reordering the words would change what a stored number means.
constexpr std::string_view kFrameStyles[] = {"none", "dashed", "solid"};
// Positions serve as the stored svgUnits in the same way, so "mm" is 2.
constexpr std::string_view kSvgUnits[] = {"auto", "px", "mm"};
// Searched in both directions: by word when a value is set, by mode when it is given back.
constexpr std::pair<std::string_view, Compaction> kCompactions[] = {
    {"auto", Compaction::kAuto}, {"text", Compaction::kText}, {"numeric", Compaction::kNumeric},
    {"byte", Compaction::kByte}};

// The one list of options. Each row reads its text into a copy of the
// options (false for a value it does not take; `allowed` then finishes the
// message) and gives its value back as text that it takes again. A row that
// clears another setting (x-dimension clears module-width) comes before it,
// so that setting every value in this order rebuilds the same options.
constexpr OptionEntry kOptions[] = {
    {"ec-level", "integer", "0...8|auto", "auto", "error correction, 2^(L+1) codewords", false,
     "0 to 8 or auto",
     [](Options& o, std::string_view v) {
       // The comma operator makes the assignment and then returns true, a form the rows below use
       // too. Auto needs a negative number here because 0 is a valid level.
       if (SameWord(v, "auto")) return o.ecLevel = -1, true;
       const auto n = IntegerIn<0, 8>(v);
       // The optional is tested for presence, not for its number, so level 0 is taken. A refused
       // text leaves the setting as it was.
       return n ? (o.ecLevel = *n, true) : false;
     },
     [](const Options& o) { return o.ecLevel < 0 ? std::string("auto") : Integer(o.ecLevel); }},
    {"columns", "integer", "1...30|auto", "auto", "data columns, widened if need be", false, "1 to 30 or auto",
     [](Options& o, std::string_view v) {
       // 0 can stand for auto since the least column count is 1.
       if (SameWord(v, "auto")) return o.columns = 0, true;
       const auto n = IntegerIn<1, 30>(v);
       return n ? (o.columns = *n, true) : false;
     },
     [](const Options& o) { return o.columns == 0 ? std::string("auto") : Integer(o.columns); }},
    {"min-rows", "integer", "3...90", "3", "fewest rows", false, "3 to 90",
     [](Options& o, std::string_view v) {
       const auto n = IntegerIn<3, 90>(v);
       return n ? (o.minimumRows = *n, true) : false;
     },
     [](const Options& o) { return Integer(o.minimumRows); }},
    {"compact", "boolean", "true|false", "false", "compact form: no right row indicator, short stop", false,
     "true or false",
     [](Options& o, std::string_view v) {
       const auto b = ParseBoolean(v);
       // b tells whether the text was understood and *b what it said: "false" stores false and
       // still returns true.
       return b ? (o.compact = *b, true) : false;
     },
     [](const Options& o) { return Boolean(o.compact); }},
    {"compaction", "keyword", "auto|text|numeric|byte", "auto", "how the data is compacted", false,
     "auto, text, numeric or byte",
     [](Options& o, std::string_view v) {
       for (const auto& [word, mode] : kCompactions) {
         if (SameWord(v, word)) return o.compaction = mode, true;
       }
       return false;
     },
     [](const Options& o) {
       for (const auto& [word, mode] : kCompactions) {
         if (o.compaction == mode) return std::string(word);
       }
       // Reached when the stored mode is not in kCompactions; a mode added to the enum needs a row
       // in that table to be given back by its own name.
       return std::string("auto");
     }},
    {"allow-empty", "boolean", "true|false", "false", "draw an empty message instead of refusing it", false,
     "true or false",
     [](Options& o, std::string_view v) {
       const auto b = ParseBoolean(v);
       return b ? (o.allowEmpty = *b, true) : false;
     },
     [](const Options& o) { return Boolean(o.allowEmpty); }},
    {"macro", "boolean", "true|false", "false", "a sequence of symbols for data too long for one", false,
     "true or false",
     [](Options& o, std::string_view v) {
       const auto b = ParseBoolean(v);
       return b ? (o.macro = *b, true) : false;
     },
     [](const Options& o) { return Boolean(o.macro); }},
    {"macro-file-id", "text", "DIGITS|auto", "auto", "the sequence's ID, groups of 3 digits", false,
     "groups of three digits, each 000 to 899, 30 digits at most, or auto",
     [](Options& o, std::string_view v) {
       // An empty ID stands for auto, which is why empty text is refused below instead of being
       // stored.
       if (SameWord(v, "auto")) return o.macroFileId.clear(), true;
       // The length test comes first so that substr cuts full groups of three: "001002" passes as
       // 001 and 002, while "0010" is refused.
       if (v.empty() || v.size() % 3 != 0 || v.size() > 30) return false;
       for (std::size_t i = 0; i < v.size(); i += 3) {
         // Read group by group because 30 digits are more than ParseInteger takes at once. It also
         // refuses signs, letters and spaces, so "899" passes but "900" and "-12" do not.
         const auto group = ParseInteger(v.substr(i, 3));
         if (!group || *group > 899) return false;
       }
       // Kept as text, since a number would lose the leading zeros of a group such as 001.
       o.macroFileId = std::string(v);
       return true;
     },
     [](const Options& o) { return o.macroFileId.empty() ? std::string("auto") : o.macroFileId; }},
    {"macro-file-name", "text", "NAME", "", "a file name carried in every symbol of a sequence", false,
     "printable ASCII, tab, line feed or carriage return, 100 characters at most",
     [](Options& o, std::string_view v) {
       // The empty text passes both tests and so clears a name set before.
       if (v.size() > 100) return false;
       for (char c : v) {
         // Unsigned, so that bytes from 128 up compare as large numbers on platforms where char is
         // signed, too.
         const auto b = static_cast<unsigned char>(c);
         if (!((b >= 32 && b <= 126) || b == 9 || b == 10 || b == 13)) return false;
       }
       o.macroFileName = std::string(v);
       return true;
     },
     [](const Options& o) { return o.macroFileName; }},
    {"macro-segment-count", "boolean", "true|false", "true", "the sequence's count in every symbol", false,
     "true or false",
     [](Options& o, std::string_view v) {
       const auto b = ParseBoolean(v);
       return b ? (o.macroSegmentCount = *b, true) : false;
     },
     [](const Options& o) { return Boolean(o.macroSegmentCount); }},
    {"orientation", "integer", "0|90|180|270", "0", "degrees counter-clockwise", true, "0, 90, 180 or 270",
     [](Options& o, std::string_view v) {
       const auto n = ParseInteger(v);
       // No lower bound is needed, as ParseInteger takes no sign. The remainder test leaves
       // multiples of 90, and the upper bound stops 360.
       if (!n || *n % 90 != 0 || *n > 270) return false;
       // Stored as quarter turns, 0 to 3: "270" becomes 3, and the getter multiplies by 90 to give
       // 270 again.
       return o.orientation = static_cast<int>(*n / 90), true;
     },
     [](const Options& o) { return Integer(90 * o.orientation); }},
    {"frame", "keyword", "none|dashed|solid", "none", "a frame at the image's edge", true, "none, dashed or solid",
     [](Options& o, std::string_view v) {
       for (int i = 0; i < 3; ++i) {
         // The index of the matching word is the stored value, so "solid" sets 2.
         if (SameWord(v, kFrameStyles[i])) return o.frameStyle = i, true;
       }
       return false;
     },
     [](const Options& o) { return std::string(kFrameStyles[o.frameStyle]); }},
    {"bar-color", "text", "#RRGGBB|#RGB|NAME", "#000000", "bar colour", true, kColorsAllowed,
     [](Options& o, std::string_view v) {
       const auto c = ParseColor(v);
       return c ? (o.barColor = *c, true) : false;
     },
     [](const Options& o) { return Color(o.barColor); }},
    {"background-color", "text", "#RRGGBB|#RGB|NAME|transparent", "#FFFFFF",
     "background; transparent in PNG, SVG", true, kBackgroundsAllowed,
     [](Options& o, std::string_view v) {
       // Transparent keeps white underneath, for viewers that show no alpha.
       if (SameWord(v, "transparent")) return o.backgroundColor = kWhite, o.transparentBackground = true, true;
       const auto c = ParseColor(v);
       // A plain colour also ends transparency; otherwise a colour set after transparent would be
       // stored but still be given back as transparent.
       return c ? (o.backgroundColor = *c, o.transparentBackground = false, true) : false;
     },
     [](const Options& o) {
       // The flag is looked at first, because the colour kept underneath is white and would be
       // given back as "#FFFFFF".
       return o.transparentBackground ? std::string("transparent") : Color(o.backgroundColor);
     }},
    {"size", "text", "WxH|auto", "auto", "pixels; auto: the symbol and quiet zone", true,
     "WxH (1 to 100000 pixels each) or auto",
     [](Options& o, std::string_view v) {
       // Width and height go to 0 together, and the pair below is stored together, so the getter
       // can tell auto from the width alone.
       if (SameWord(v, "auto")) return o.imageWidth = o.imageHeight = 0, true;
       // Splits at the first x of either case: "800x600" gives 800 and 600. A second x stays in
       // the height part, where ParseInteger refuses it, and "x600" fails on its empty width.
       const std::size_t x = v.find_first_of("xX");
       if (x == std::string_view::npos) return false;
       const auto w = IntegerIn<1, kLargestImageSide>(v.substr(0, x));
       const auto h = IntegerIn<1, kLargestImageSide>(v.substr(x + 1));
       if (!w || !h) return false;
       o.imageWidth = *w;
       o.imageHeight = *h;
       return true;
     },
     [](const Options& o) {
       return o.imageWidth == 0 ? std::string("auto") : Integer(o.imageWidth) + "x" + Integer(o.imageHeight);
     }},
    {"quiet-zone", "integer", "0...100", "2", "modules of space around the symbol", true, "0 to 100 modules",
     [](Options& o, std::string_view v) {
       const auto n = IntegerIn<0, 100>(v);
       // The flag tells a typed 2 from the default 2. QuietZoneOf needs that, since it gives
       // MicroPDF417 a zone of 1 unless a value was asked for.
       return n ? (o.quietZone = *n, o.quietZoneSet = true, true) : false;
     },
     [](const Options& o) { return Integer(o.quietZone); }},
    {"x-dimension", "number", ">0...10", "0.07", "module width in centimetres", true,
     "above 0 and at most 10 centimetres",
     [](Options& o, std::string_view v) {
       const auto x = PositiveUpTo<10>(v);
       if (!x) return false;
       o.xDimension = *x;
       // A module width in pixels set earlier gives way, back to auto, so the width follows the
       // new x-dimension.
       o.moduleWidth = 0;
       return true;
     },
     [](const Options& o) { return Decimal(o.xDimension); }},
    {"dpi", "integer", "1...10000|auto", "auto", "dots per inch; auto: 96, left out of a BMP", true,
     "1 to 10000 or auto",
     [](Options& o, std::string_view v) {
       // 96 stays in dpi as a usable number, while dpiSet records that nobody asked for it. A
       // typed "96" stores the same number with the flag on, and is given back as "96" instead of
       // "auto".
       if (SameWord(v, "auto")) return o.dpi = 96, o.dpiSet = false, true;
       const auto n = IntegerIn<1, 10000>(v);
       if (!n) return false;
       o.dpi = *n;
       o.dpiSet = true;
       return true;
     },
     [](const Options& o) { return o.dpiSet ? Integer(o.dpi) : std::string("auto"); }},
    {"module-width", "integer", "1...100|auto", "auto", "pixels a module; auto: from x-dimension", true,
     "1 to 100 pixels or auto",
     [](Options& o, std::string_view v) {
       // 0 lies below the least width a caller can set, so it is free to mean that the width comes
       // from x-dimension.
       if (SameWord(v, "auto")) return o.moduleWidth = 0, true;
       const auto n = IntegerIn<1, 100>(v);
       return n ? (o.moduleWidth = *n, true) : false;
     },
     [](const Options& o) { return o.moduleWidth == 0 ? std::string("auto") : Integer(o.moduleWidth); }},
    {"ratio", "number", ">0...100", "3", "row height in module widths", true, "above 0 and at most 100",
     [](Options& o, std::string_view v) {
       const auto x = PositiveUpTo<100>(v);
       if (!x) return false;
       o.ratio = *x;
       // This row has to stay ahead of row-height. With ratio 3 set first and row-height 12 after
       // it, the 12 remains; the other way round, the ratio would put the height back to auto.
       o.rowHeight = 0;
       return true;
     },
     [](const Options& o) { return Decimal(o.ratio); }},
    {"row-height", "integer", "1...1000|auto", "auto", "row height in pixels; auto: from ratio", true,
     "1 to 1000 pixels or auto",
     [](Options& o, std::string_view v) {
       if (SameWord(v, "auto")) return o.rowHeight = 0, true;
       const auto n = IntegerIn<1, 1000>(v);
       return n ? (o.rowHeight = *n, true) : false;
     },
     [](const Options& o) { return o.rowHeight == 0 ? std::string("auto") : Integer(o.rowHeight); }},
    {"max-pixels", "integer", "1...10000000000", "268435456", "the most pixels a picture may have", true,
     "1 to 10000000000 pixels a picture",
     [](Options& o, std::string_view v) {
       const auto n = ParseInteger(v);
       // Checked by hand instead of through IntegerIn, whose result is an int: the upper limit of
       // 10000000000 does not fit in 32 bits.
       if (!n || *n < 1 || *n > kLargestImageSide * kLargestImageSide) return false;
       return o.maxPixels = *n, true;
     },
     [](const Options& o) { return std::to_string(o.maxPixels); }},
    {"svg-units", "keyword", "auto|px|mm", "auto", "SVG size; auto: mm if --dpi or -x", true,
     "auto, px or mm",
     [](Options& o, std::string_view v) {
       for (int i = 0; i < 3; ++i) {
         // As with frame, the position of the word is what is stored: 0 for auto, 1 for px, 2 for
         // mm.
         if (SameWord(v, kSvgUnits[i])) return o.svgUnits = i, true;
       }
       return false;
     },
     [](const Options& o) { return std::string(kSvgUnits[o.svgUnits]); }},
    // MicroPDF417, and the row count for both kinds.
    {"micro", "boolean", "true|false", "false", "MicroPDF417: 1 to 4 columns, a quiet zone of 1", false,
     "true or false",
     [](Options& o, std::string_view v) {
       const auto b = ParseBoolean(v);
       return b ? (o.micro = *b, true) : false;
     },
     [](const Options& o) { return Boolean(o.micro); }},
    {"rows", "integer", "3...90|auto", "auto", "exact rows (micro: one of its sizes)", false,
     "3 to 90 (MicroPDF417: 4 to 44, a row count of its columns) or auto",
     [](Options& o, std::string_view v) {
       if (SameWord(v, "auto")) return o.rows = 0, true;
       // The range is the wide one of PDF417 whether micro is on or not, because micro and columns
       // may be set after rows. Whether the count is a MicroPDF417 size is left to
       // MicroOptionConflict, which sees the finished options: 12 rows pass here and can still be
       // refused there.
       const auto n = IntegerIn<3, 90>(v);
       return n ? (o.rows = *n, true) : false;
     },
     [](const Options& o) { return o.rows == 0 ? std::string("auto") : Integer(o.rows); }},
    // Character sets: an ECI before the bytes as they stand, or UTF-8 text
    // converted to a set with its ECI.
    {"eci", "integer", "0...811799|none", "none", "an ECI before the bytes as they stand", false,
     "none or 0 to 811799",
     [](Options& o, std::string_view v) {
       // -1 rather than 0, since 0 is a number this option accepts.
       if (SameWord(v, "none")) return o.eci = -1, true;
       const auto n = IntegerIn<0, kMaxEci>(v);
       return n ? (o.eci = *n, true) : false;
     },
     [](const Options& o) { return o.eci < 0 ? std::string("none") : Integer(o.eci); }},
    {"charset", "text", "SET|auto|none", "none", "UTF-8 text written in SET, with its ECI", false,
     "none, auto, utf-8, iso-8859-1 to iso-8859-16 (not 12), cp437, windows-1250 to windows-1252, shift_jis, "
     "gb18030, gb2312, big5, euc-kr, utf-16be or utf-16le",
     [](Options& o, std::string_view v) {
       // The two special words are dealt with before the lookup: none is stored as empty text,
       // auto as that word in lower case, however it was typed.
       if (SameWord(v, "none")) return o.charset.clear(), true;
       if (SameWord(v, "auto")) return o.charset = "auto", true;
       const CharacterSet* set = FindCharacterSet(v);
       // The name is copied from the set found, not from the text typed, so the getter gives the
       // set's own spelling.
       return set ? (o.charset = std::string(set->name), true) : false;
     },
     [](const Options& o) { return o.charset.empty() ? std::string("none") : o.charset; }},
    {"eci-for-ascii", "boolean", "true|false", "false", "the charset's ECI for ASCII text too", false,
     "true or false",
     [](Options& o, std::string_view v) {
       const auto b = ParseBoolean(v);
       return b ? (o.eciForAscii = *b, true) : false;
     },
     [](const Options& o) { return Boolean(o.eciForAscii); }},
};

// Compares names without regard to case, so "DPI" finds dpi. The pointer leads into a constant
// table that lives as long as the program; callers neither free it nor need to copy the entry. An
// unknown or empty name gives a null pointer.
const OptionEntry* Find(std::string_view name) {
  for (const OptionEntry& entry : kOptions) {
    if (SameWord(name, entry.name)) return &entry;
  }
  return nullptr;
}

}  // namespace

// A view of the constant table, not a copy. Its order is the one in which values must be set to
// rebuild a set of options, so a caller that does so should keep it.
std::span<const OptionEntry> OptionCatalogue() { return kOptions; }

const OptionEntry* FindOption(std::string_view name) { return Find(name); }

// Looks up the row, tries the value on a copy and commits the copy on success. The message is
// written on the two failures alone; after kOk it still holds whatever the caller had in it.
OptionStatus SetOption(Options& options, std::string_view name, std::string_view value,
                       std::string& message) {
  const OptionEntry* entry = Find(name);
  if (entry == nullptr) {
    // The name is text from the caller that matched nothing, so it goes through Shown, which
    // escapes odd bytes and cuts a long one.
    message = "unknown option " + Shown(name);
    return OptionStatus::kUnknownName;
  }
  // Working on a copy means that a refused value leaves the caller's options untouched, whatever
  // the row did before it returned false. A new row may therefore change several fields without
  // undoing them on failure.
  Options changed = options;
  if (!entry->apply(changed, value)) {
    // For columns set to "31" this reads: columns: 31 is not 1 to 30 or auto. The name comes from
    // the table, so it has the table's spelling even when the caller typed another case.
    message = std::string(entry->name) + ": " + Shown(value) + " is not " + std::string(entry->allowed);
    return OptionStatus::kBadValue;
  }
  options = changed;
  return OptionStatus::kOk;
}

}  // namespace pdf417
