// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "verify.h"

#include <algorithm>
#include <cctype>
#include <vector>

#ifdef PDF417_TOOL_HAVE_ZXING
#define ZX_USE_UTF8 1  // text() is not used; this keeps the header quiet
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>
#endif

namespace pdf417::tool {
namespace {

// Up to 40 bytes, printable as they are and the rest as \xHH.
std::string Quote(std::span<const std::uint8_t> bytes) {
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

bool CanVerify() { return true; }

Verification VerifySymbol(const pdf417_symbol* symbol, std::span<const std::uint8_t> message) {
  int width = 0, height = 0;
  unsigned char* pixels = nullptr;
  std::size_t size = 0;
  int rowBytes = 0;
  if (pdf417_symbol_info(symbol, nullptr, nullptr, &width, &height) != PDF417_OK ||
      pdf417_write_pixels(symbol, &pixels, &size, &rowBytes) != PDF417_OK) {
    return {VerifyStatus::kFailed, pdf417_last_error()};
  }
  // A reader needs white space around a symbol, as a printed page gives it;
  // the picture's own quiet zone may be narrower than zxing-cpp wants.
  constexpr int kMargin = 16;
  const int paddedWidth = width + 2 * kMargin, paddedHeight = height + 2 * kMargin;
  std::vector<std::uint8_t> grey(static_cast<std::size_t>(paddedWidth) * static_cast<std::size_t>(paddedHeight),
                                 255);
  for (int y = 0; y < height; ++y) {
    const unsigned char* row = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(rowBytes);
    std::uint8_t* out = grey.data() + static_cast<std::size_t>(y + kMargin) * static_cast<std::size_t>(paddedWidth) +
                        kMargin;
    for (int x = 0; x < width; ++x) {
      if ((row[x / 8] >> (7 - x % 8) & 1) != 0) out[x] = 0;
    }
  }
  pdf417_free(pixels);
  ZXing::DecodeHints hints;
  hints.setFormats(ZXing::BarcodeFormat::PDF417);
  hints.setTryRotate(true);
  hints.setTryHarder(true);
  hints.setCharacterSet("ISO-8859-1");
  const ZXing::Result result =
      ZXing::ReadBarcode({grey.data(), paddedWidth, paddedHeight, ZXing::ImageFormat::Lum}, hints);
  if (!result.isValid()) return {VerifyStatus::kUnreadable, "no PDF417 symbol could be read from the picture"};
  const auto& bytes = result.bytes();
  const std::span<const std::uint8_t> read(bytes.data(), bytes.size());
  if (std::equal(read.begin(), read.end(), message.begin(), message.end())) return {VerifyStatus::kMatch, {}};
  return {VerifyStatus::kMismatch, "read " + Quote(read) + " (" + std::to_string(read.size()) +
                                       " bytes), not the message " + Quote(message) + " (" +
                                       std::to_string(message.size()) + " bytes)"};
}

#else

bool CanVerify() { return false; }

Verification VerifySymbol(const pdf417_symbol*, std::span<const std::uint8_t>) {
  return {VerifyStatus::kFailed, "this build of pdf417 cannot verify: it was built without zxing-cpp"};
}

#endif

}  // namespace pdf417::tool
