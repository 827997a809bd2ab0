// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// Readers of the three file formats that check every length and count field
// against the bytes that are really there, written without the library's
// writers so that they share none of their mistakes.
#include "output_checks.h"

namespace pdf417::fuzz {
namespace {

// Reads little-endian whatever the host's byte order: bytes 3E 00 give 62. Nothing here checks the
// range, so callers must first make sure that the bytes exist.
std::uint32_t U16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8);
}
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
  return U16(b, at) | U16(b, at + 2) << 16;
}
// Keeps the bits and changes only the sign's meaning: FF FF FF FF becomes -1, which lets CheckBmp
// refuse negative sizes.
std::int32_t I32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::int32_t>(U32(b, at));
}

std::string Mismatch(const char* field, std::uint64_t found, std::uint64_t expected) {
  return std::string(field) + " is " + std::to_string(found) + ", expected " + std::to_string(expected);
}

}  // namespace

std::string CheckBmp(std::span<const std::uint8_t> file, std::int32_t width, std::int32_t height) {
  // This comes first because every fixed offset read below lies within these 62 bytes: 14 of file
  // header, 40 of info header and 8 for two palette entries.
  if (file.size() < 62) return "shorter than the 62 bytes of the headers";
  if (file[0] != 'B' || file[1] != 'M') return "no BM signature";
  if (U32(file, 2) != file.size()) return Mismatch("bfSize", U32(file, 2), file.size());
  if (U32(file, 6) != 0) return "reserved words are not 0";
  if (U32(file, 10) != 62) return Mismatch("bfOffBits", U32(file, 10), 62);
  if (U32(file, 14) != 40) return Mismatch("biSize", U32(file, 14), 40);
  const std::int32_t w = I32(file, 18), h = I32(file, 22);
  if (w <= 0 || h <= 0) return "width or height not positive";
  if (width != 0 && w != width) return Mismatch("biWidth", static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(width));
  if (height != 0 && h != height) return Mismatch("biHeight", static_cast<std::uint64_t>(h), static_cast<std::uint64_t>(height));
  if (U16(file, 26) != 1 || U16(file, 28) != 1) return "not one plane of one bit";
  if (U32(file, 30) != 0) return "compressed";
  // Rows are padded to whole 32-bit units: 500 pixels take (500 + 31) / 32 * 4 = 64 bytes, so 300
  // rows take 19200 and the file 19262. The 64-bit type keeps the product from wrapping for the
  // largest positive width and height.
  const std::uint64_t stride = (static_cast<std::uint64_t>(w) + 31) / 32 * 4;
  const std::uint64_t image = stride * static_cast<std::uint64_t>(h);
  if (U32(file, 34) != image) return Mismatch("biSizeImage", U32(file, 34), image);
  if (file.size() != 62 + image) return Mismatch("file size", file.size(), 62 + image);
  return {};
}

std::string CheckWmf(std::span<const std::uint8_t> file, std::int32_t width, std::int32_t height) {
  constexpr std::size_t kPlaceable = 22;
  // The placeable header, the 18-byte META_HEADER and the smallest record of 6 bytes; the loop
  // below therefore sees at least one record.
  if (file.size() < kPlaceable + 18 + 6) return "shorter than the headers and the end record";
  if (U32(file, 0) != 0x9AC6CDD7) return "no placeable key";
  std::uint32_t sum = 0;
  // The last of the eleven words is the XOR of the ten before it, so XOR over all of them must
  // give 0.
  for (std::size_t at = 0; at < kPlaceable; at += 2) sum ^= U16(file, at);
  if (sum != 0) return "placeable checksum does not match";
  // The field has 16 bits, so only the low half of the width can be compared: 70000 is stored as
  // 4464.
  if (width != 0 && U16(file, 10) != (static_cast<std::uint32_t>(width) & 0xFFFF)) return "bounding box right is not the width";
  if (height != 0 && U16(file, 12) != (static_cast<std::uint32_t>(height) & 0xFFFF)) return "bounding box bottom is not the height";
  const auto wmf = file.subspan(kPlaceable);
  if (U16(wmf, 0) != 1 && U16(wmf, 0) != 2) return "META_HEADER type is neither memory nor disk";
  if (U16(wmf, 2) != 9) return Mismatch("META_HEADER size", U16(wmf, 2), 9);
  // Metafile sizes count 16-bit words, hence the doubling, done in 64 bits so that a huge count
  // cannot wrap to a plausible one.
  if (2ull * U32(wmf, 6) != wmf.size()) return Mismatch("metafile size in bytes", 2ull * U32(wmf, 6), wmf.size());
  const std::uint32_t maxRecord = U32(wmf, 12);
  std::size_t at = 18;
  std::uint32_t size = 0, function = 0;
  while (at < wmf.size()) {
    if (wmf.size() - at < 6) return "a record header runs past the end";
    size = U32(wmf, at);
    function = U16(wmf, at + 4);
    // Besides being malformed, a size of 0 would leave the position unchanged and the loop would
    // never end.
    if (size < 3) return "a record shorter than its header";
    if (size > maxRecord) return "a record longer than mtMaxRecord";
    if (2ull * size > wmf.size() - at) return "a record runs past the end";
    at += 2ull * size;
  }
  // Both variables still hold the last record read; META_EOF is three words long with function 0.
  if (size != 3 || function != 0) return "the last record is not META_EOF";
  return {};
}

std::string CheckEmf(std::span<const std::uint8_t> file) {
  if (file.size() < 88 + 20) return "shorter than EMR_HEADER and EMR_EOF";
  if (U32(file, 0) != 1) return "the first record is not EMR_HEADER";
  if (U32(file, 40) != 0x464D4520) return "no ' EMF' signature";
  if (U32(file, 48) != file.size()) return Mismatch("nBytes", U32(file, 48), file.size());
  // Starts at 0, unlike the WMF walk, because EMR_HEADER is itself a record and counts in
  // nRecords. Sizes here are in bytes.
  std::size_t at = 0;
  std::uint32_t records = 0, type = 0;
  while (at < file.size()) {
    if (file.size() - at < 8) return "a record header runs past the end";
    type = U32(file, at);
    const std::uint32_t size = U32(file, at + 4);
    if (size < 8 || size % 4 != 0) return "a record size that is not a positive multiple of 4";
    // Compared with the bytes left rather than by adding to the position, so a huge size cannot
    // overflow the check.
    if (size > file.size() - at) return "a record runs past the end";
    at += size;
    ++records;
  }
  if (records != U32(file, 52)) return Mismatch("nRecords", U32(file, 52), records);
  if (type != 14) return "the last record is not EMR_EOF";
  return {};
}

// Looks only at the leading bytes, so a match does not mean that the file is whole; CheckAs
// decides that. Each length test must precede its reads: the EMF signature ends at byte 44.
std::optional<FileFormat> SniffFormat(std::span<const std::uint8_t> file) {
  if (file.size() >= 2 && file[0] == 'B' && file[1] == 'M') return FileFormat::kBmp;
  if (file.size() >= 4 && U32(file, 0) == 0x9AC6CDD7) return FileFormat::kWmf;
  if (file.size() >= 44 && U32(file, 0) == 1 && U32(file, 40) == 0x464D4520) return FileFormat::kEmf;
  return std::nullopt;
}

// Leaves width and height at 0, so only self-consistency is checked, not the picture's size.
std::string CheckAs(FileFormat format, std::span<const std::uint8_t> file) {
  switch (format) {
    case FileFormat::kBmp: return CheckBmp(file);
    case FileFormat::kWmf: return CheckWmf(file);
    case FileFormat::kEmf: return CheckEmf(file);
  }
  return "unknown format";
}

}  // namespace pdf417::fuzz
