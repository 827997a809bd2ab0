// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "verify.h"

#include <algorithm>
#include <cctype>
#include <memory>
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
  for (std::uint8_t byte : bytes.first(std::min(bytes.size(), kShown))) {
    if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') {
      text += static_cast<char>(byte);
    } else {
      constexpr char kHex[] = "0123456789abcdef";
      text += "\\x";
      text += kHex[byte >> 4];
      text += kHex[byte & 15];
    }
  }
  text += bytes.size() > kShown ? "\"..." : "\"";
  return text;
}

}  // namespace

#ifdef PDF417_TOOL_HAVE_ZXING

namespace {

constexpr int kMargin = 16;

std::uint32_t U32(const unsigned char* at) {
  return static_cast<std::uint32_t>(at[0] | at[1] << 8 | at[2] << 16) | static_cast<std::uint32_t>(at[3]) << 24;
}

// The picture as a reader sees it: the symbol's one-bit BMP, made in memory,
// with the two colours of its palette as grey levels, so that bars too pale
// for their background fail as they would on paper.
bool GreyPicture(const pdf417_symbol* symbol, std::vector<std::uint8_t>& grey, int& width, int& height,
                 std::string& why) {
  unsigned char* data = nullptr;
  std::size_t size = 0;
  if (const int code = pdf417_write_memory(symbol, "bmp", &data, &size); code != PDF417_OK) {
    why = pdf417_last_error();
    return false;
  }
  const std::unique_ptr<unsigned char, void (*)(void*)> owned(data, pdf417_free);
  constexpr std::size_t kHeaders = 14 + 40 + 8;  // file and info headers, two palette entries
  if (size < kHeaders || data[0] != 'B' || data[1] != 'M' || (data[28] | data[29] << 8) != 1) {
    why = "the picture is not a one-bit bitmap";
    return false;
  }
  const std::uint32_t offset = U32(data + 10), infoSize = U32(data + 14);
  const auto signedHeight = static_cast<std::int32_t>(U32(data + 22));
  width = static_cast<int>(U32(data + 18));
  height = signedHeight < 0 ? -signedHeight : signedHeight;
  const std::size_t stride = (static_cast<std::size_t>(width) + 31) / 32 * 4;
  const unsigned char* palette = data + 14 + infoSize;
  if (width <= 0 || offset > size || size - offset < stride * static_cast<std::size_t>(height) ||
      palette + 8 > data + size) {
    why = "the picture's bitmap is cut short";
    return false;
  }
  std::uint8_t levels[2];
  for (int i = 0; i < 2; ++i) {
    const unsigned char* bgr = palette + 4 * i;
    levels[i] = static_cast<std::uint8_t>((bgr[2] * 299 + bgr[1] * 587 + bgr[0] * 114) / 1000);
  }
  // A reader needs white space around a symbol, as a printed page gives it;
  // the picture's own quiet zone may be narrower than zxing-cpp wants.
  const int paddedWidth = width + 2 * kMargin;
  grey.assign(static_cast<std::size_t>(paddedWidth) * static_cast<std::size_t>(height + 2 * kMargin), 255);
  for (int y = 0; y < height; ++y) {
    const int fileRow = signedHeight < 0 ? y : height - 1 - y;
    const unsigned char* row = data + offset + static_cast<std::size_t>(fileRow) * stride;
    std::uint8_t* out =
        grey.data() + static_cast<std::size_t>(y + kMargin) * static_cast<std::size_t>(paddedWidth) + kMargin;
    for (int x = 0; x < width; ++x) out[x] = levels[row[x / 8] >> (7 - x % 8) & 1];
  }
  width = paddedWidth;
  height += 2 * kMargin;
  return true;
}

}  // namespace

bool CanVerify() { return true; }

Verification VerifySymbol(const pdf417_symbol* symbol, std::span<const std::uint8_t> message, int macroIndex,
                          int macroCount, bool asText) {
  std::vector<std::uint8_t> grey;
  int paddedWidth = 0, paddedHeight = 0;
  std::string why;
  if (!GreyPicture(symbol, grey, paddedWidth, paddedHeight, why)) return {VerifyStatus::kFailed, why};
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

#else

bool CanVerify() { return false; }

Verification VerifySymbol(const pdf417_symbol*, std::span<const std::uint8_t>, int, int, bool) {
  return {VerifyStatus::kFailed, "this build of pdf417 cannot verify: it was built without zxing-cpp"};
}

#endif

}  // namespace pdf417::tool
