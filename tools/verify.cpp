// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "verify.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#ifdef PDF417_TOOL_HAVE_ZXING
#define ZX_USE_UTF8 1  // text() in UTF-8
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>
#endif

namespace pdf417::tool {
namespace {

// Up to 40 bytes, printable as they are and the rest as \xHH.
[[maybe_unused]] std::string Quote(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t kShown = 40;
  std::string text = "\"";
  // The count is capped first because first() must not be asked for more bytes than the span
  // holds.
  for (std::uint8_t byte : bytes.first(std::min(bytes.size(), kShown))) {
    // The quote and the backslash are escaped too, so a quote inside the text cannot pass for its
    // end: a quote byte becomes \x22, a line feed \x0a.
    if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') {
      text += static_cast<char>(byte);
    } else {
      constexpr char kHex[] = "0123456789abcdef";
      text += "\\x";
      text += kHex[byte >> 4];
      text += kHex[byte & 15];
    }
  }
  // The dots stand outside the closing quote, apart from the data; 40 bytes are shown whole, 41
  // get the dots.
  text += bytes.size() > kShown ? "\"..." : "\"";
  return text;
}

}  // namespace

#ifdef PDF417_TOOL_HAVE_ZXING

namespace {

constexpr int kMargin = 16;

// Most pixels of the picture that the reader is given: a picture larger than
// that is of modules large enough to be read from one pixel of every few.
constexpr std::size_t kMostReadPixels = std::size_t{1} << 24;

// The grey level of a colour option, which reads back as "#RRGGBB" or, for
// the background, "transparent": the page beneath, white.
bool GreyLevel(const pdf417_options* options, const char* name, std::uint8_t& level, std::string& why) {
  char text[256];
  if (pdf417_options_get(options, name, text, sizeof text) != PDF417_OK) {
    why = pdf417_last_error();
    return false;
  }
  const std::string_view value = text;
  if (value == "transparent") return level = 255, true;
  unsigned rgb = 0;
  const char* end = value.data() + value.size();
  if (value.size() != 7 || value[0] != '#' || std::from_chars(value.data() + 1, end, rgb, 16).ptr != end) {
    why = std::string(name) + " is \"" + text + "\", not a colour";
    return false;
  }
  level = static_cast<std::uint8_t>(((rgb >> 16) * 299 + (rgb >> 8 & 0xFF) * 587 + (rgb & 0xFF) * 114) / 1000);
  return true;
}

// The columns [first, last] of the bar pixels (bit 1) among `from` to `to`
// of a row; false when none.
bool BarSpan(const unsigned char* row, int from, int to, int& first, int& last) {
  auto bar = [row](int x) { return (row[x / 8] >> (7 - x % 8) & 1) != 0; };
  int x = from;
  // Whole bytes of background at a time: a picture is mostly white space.
  while (x <= to && (x % 8 != 0 || x + 7 > to || row[x / 8] == 0)) {
    if (x % 8 == 0 && x + 7 <= to) {
      x += 8;
      continue;
    }
    if (bar(x)) break;
    ++x;
  }
  if (x > to) return false;
  while (!bar(x)) ++x;
  first = x;
  int y = to;
  while (!bar(y)) y = (y % 8 == 7 && y - 7 >= first && row[y / 8] == 0) ? y - 8 : y - 1;
  last = y;
  return true;
}

// The picture as a reader sees it: the symbol's pixels with the bar and
// background colours that `options` drew it in as grey levels, so that bars
// too pale for their background fail as they would on paper. Only the part
// that holds bars is taken (a frame along the edge aside), and a part too
// large for the reader's memory is taken at one pixel of every few each way.
bool GreyPicture(const pdf417_symbol* symbol, const pdf417_options* options, std::vector<std::uint8_t>& grey,
                 int& width, int& height, std::string& why, bool& noMemory) {
  std::uint8_t levels[2];  // by the pixel's bit: background, bar
  if (!GreyLevel(options, "background-color", levels[0], why) || !GreyLevel(options, "bar-color", levels[1], why)) {
    return false;
  }
  int pictureWidth = 0, pictureHeight = 0;
  if (const int code = pdf417_symbol_info(symbol, nullptr, nullptr, &pictureWidth, &pictureHeight);
      code != PDF417_OK) {
    why = pdf417_last_error();
    return false;
  }
  unsigned char* pixels = nullptr;
  std::size_t size = 0;
  int rowBytes = 0;
  if (const int code = pdf417_write_pixels(symbol, &pixels, &size, &rowBytes); code != PDF417_OK) {
    why = pdf417_last_error();
    noMemory = code == PDF417_ERROR_OUT_OF_MEMORY;
    return false;
  }
  const std::unique_ptr<unsigned char, void (*)(void*)> owned(pixels, pdf417_free);
  auto rowAt = [&](int y) { return pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(rowBytes); };
  // The bars' box inside the outermost pixels, where a frame may run.
  const bool hasInside = pictureWidth > 2 && pictureHeight > 2;
  int left = pictureWidth, right = -1, top = pictureHeight, bottom = -1;
  for (int y = hasInside ? 1 : 0; hasInside && y < pictureHeight - 1; ++y) {
    int first = 0, last = 0;
    if (!BarSpan(rowAt(y), 1, pictureWidth - 2, first, last)) continue;
    left = std::min(left, first);
    right = std::max(right, last);
    top = std::min(top, y);
    bottom = y;
  }
  if (right < 0) left = 0, right = pictureWidth - 1, top = 0, bottom = pictureHeight - 1;
  const std::size_t boxWidth = static_cast<std::size_t>(right - left + 1);
  const std::size_t boxHeight = static_cast<std::size_t>(bottom - top + 1);
  std::size_t step = 1;
  auto readSize = [&](std::size_t side, std::size_t by) { return (side + by - 1) / by + 2 * kMargin; };
  while (readSize(boxWidth, step) * readSize(boxHeight, step) > kMostReadPixels) ++step;
  width = static_cast<int>(readSize(boxWidth, step));
  height = static_cast<int>(readSize(boxHeight, step));
  // A reader needs white space around a symbol, as a printed page gives it;
  // the picture's own quiet zone may be narrower than zxing-cpp wants.
  grey.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 255);
  const std::size_t offsetInStep = step / 2;
  for (int y = 0; y < height - 2 * kMargin; ++y) {
    const std::size_t sourceY = std::min(top + y * step + offsetInStep, static_cast<std::size_t>(bottom));
    const unsigned char* row = rowAt(static_cast<int>(sourceY));
    std::uint8_t* out = grey.data() + static_cast<std::size_t>(y + kMargin) * static_cast<std::size_t>(width) + kMargin;
    for (int x = 0; x < width - 2 * kMargin; ++x) {
      const std::size_t sourceX = std::min(left + x * step + offsetInStep, static_cast<std::size_t>(right));
      out[x] = levels[row[sourceX / 8] >> (7 - sourceX % 8) & 1];
    }
  }
  return true;
}

Verification Verify(const pdf417_symbol* symbol, const pdf417_options* options, std::span<const std::uint8_t> message,
                    int macroIndex, int macroCount, bool asText);

}  // namespace

bool CanVerify() { return true; }

Verification VerifySymbol(const pdf417_symbol* symbol, const pdf417_options* options,
                          std::span<const std::uint8_t> message, int macroIndex, int macroCount, bool asText) {
  // Out of memory is the machine's fault, not the symbol's: told apart.
  try {
    return Verify(symbol, options, message, macroIndex, macroCount, asText);
  } catch (const std::bad_alloc&) {
    return {VerifyStatus::kNoMemory, "out of memory"};
  }
}

namespace {

Verification Verify(const pdf417_symbol* symbol, const pdf417_options* options, std::span<const std::uint8_t> message,
                    int macroIndex, int macroCount, bool asText) {
  std::vector<std::uint8_t> grey;
  int paddedWidth = 0, paddedHeight = 0;
  std::string why;
  bool noMemory = false;
  if (!GreyPicture(symbol, options, grey, paddedWidth, paddedHeight, why, noMemory)) {
    return {noMemory ? VerifyStatus::kNoMemory : VerifyStatus::kFailed, why};
  }
  ZXing::DecodeHints hints;
  hints.setFormats(ZXing::BarcodeFormat::PDF417);
  hints.setTryRotate(true);
  hints.setTryHarder(true);
  hints.setCharacterSet("ISO-8859-1");
  const ZXing::Result result =
      ZXing::ReadBarcode({grey.data(), paddedWidth, paddedHeight, ZXing::ImageFormat::Lum}, hints);
  if (!result.isValid()) return {VerifyStatus::kUnreadable, "no PDF417 symbol could be read from the picture"};
  const auto& bytes = result.bytes();
  const std::string text = asText ? result.text() : std::string();
  const std::span<const std::uint8_t> read =
      asText ? std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())
             : std::span<const std::uint8_t>(bytes.data(), bytes.size());
  const bool placed = macroIndex < 0 || (result.sequenceIndex() == macroIndex &&
                                         (macroCount == 0 || result.sequenceSize() == macroCount));
  if (!placed) {
    return {VerifyStatus::kMismatch, "read symbol " + std::to_string(result.sequenceIndex()) + " of a sequence of " +
                                         std::to_string(result.sequenceSize()) + ", not symbol " +
                                         std::to_string(macroIndex) + " of " + std::to_string(macroCount)};
  }
  if (std::equal(read.begin(), read.end(), message.begin(), message.end())) return {VerifyStatus::kMatch, {}};
  const std::string unit = asText ? " bytes of UTF-8 text" : " bytes";
  return {VerifyStatus::kMismatch, "read " + Quote(read) + " (" + std::to_string(read.size()) + unit +
                                       "), not the message " + Quote(message) + " (" +
                                       std::to_string(message.size()) + unit + ")"};
}

}  // namespace

#else

bool CanVerify() { return false; }

Verification VerifySymbol(const pdf417_symbol*, const pdf417_options*, std::span<const std::uint8_t>, int, int, bool) {
  return {VerifyStatus::kFailed, "this build of pdf417 cannot verify: it was built without zxing-cpp"};
}

#endif

}  // namespace pdf417::tool
