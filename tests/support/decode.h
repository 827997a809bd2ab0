// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pdf417::testing {

// A grey picture, one byte a pixel (0 black, 255 white), top row first.
struct GreyImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  bool operator==(const GreyImage&) const = default;  // the same size and pixels
};

// Reads a one-bit BMP as this library writes it (bottom-up rows, colour table
// entry 0 black and 1 white); empty on a malformed file.
std::optional<GreyImage> ReadOneBitBmp(const std::vector<std::uint8_t>& file);

// Reads a PNG file as grey levels, whatever its colour type (through
// libpng); empty on a malformed file.
std::optional<GreyImage> ReadPng(const std::vector<std::uint8_t>& file);

// Decodes the PDF417 symbol in the picture with zxing-cpp, an independent
// reader, after adding a white quiet zone; the message's bytes, or nothing.
std::optional<std::vector<std::uint8_t>> DecodePdf417(const GreyImage& image);

// What the reader says of a symbol of a Macro PDF417 sequence besides its bytes.
struct DecodedSymbol {
  std::vector<std::uint8_t> bytes;
  std::string ecLevel;
  int sequenceIndex = -1;  // -1 outside a sequence
  int sequenceSize = -1;   // 0 when the symbol does not say
  std::string sequenceId;
  std::string text;     // the bytes read as the ECIs in them say (ISO-8859-1 where none does), in UTF-8
  bool hasEci = false;  // whether the reader met an ECI
};
std::optional<DecodedSymbol> DecodePdf417Symbol(const GreyImage& image);

std::vector<std::uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

// A fresh folder for one test, removed with its content when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace pdf417::testing
