// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "api/settings.h"
#include "output/output_records.h"
#include "output/placeable_metafile.h"
#include "base/little_endian.h"
#include "support/decode.h"
#include "support/metafile_readers.h"

namespace pdf417 {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;

// Saves symbols as WMF files and compares the bytes on disk with known header values and with the
// metafile's own size fields. Each fixture test gets a fresh temporary folder and default records,
// changes the settings it cares about, calls Save and reads the file back. The failure test checks
// that a refused save leaves the disk as it was, and the last test hands SaveAsWmf to the shared
// reader comparison.
struct WmfFixture : ::testing::Test {
  TempDir dir;
  std::string path = dir.File("symbol.wmf");
  SymbolRecords records;
  Colors colors;
  WmfFixture() {
    // SetDefault also takes a Colors; passing a local one leaves the member that Save uses at its
    // own initial values.
    Colors unused;
    SetDefault(records.settings, records.codewords, unused);
  }
  bool Save(std::int32_t resolution = 96) { return SaveAsWmf(records, colors, resolution, path.c_str()); }
};

std::vector<std::uint8_t> Hex(const char* text) {
  std::istringstream in(text);
  std::vector<std::uint8_t> bytes;
  // The loop ends at the end of the text or at the first token that is not hexadecimal, so "F4 01"
  // gives 0xF4, 0x01.
  for (unsigned byte = 0; in >> std::hex >> byte;) bytes.push_back(static_cast<std::uint8_t>(byte));
  return bytes;
}

// The header's values as published for these sizes and resolutions; a right
// checksum makes the XOR of all eleven words 0.
TEST_F(WmfFixture, PlaceableHeaderBytes) {
  struct Case { const char* name; int width, height, dpi; std::size_t at; const char* bytes; };
  // Words are little-endian: 500 is 0x01F4, stored as F4 01. Going from 96 to 120 dpi changes the
  // checksum by 0x60 XOR 0x78 = 0x18, so 0x57A9 becomes 0x57B1.
  const Case cases[] = {
      {"500 x 300 at 96 dpi", 500, 300, 96, 0,
       "D7 CD C6 9A 00 00 00 00 00 00 F4 01 2C 01 60 00 00 00 00 00 A9 57"},
      {"120 dpi: Inch", 500, 300, 120, 14, "78 00"},
      {"120 dpi: checksum", 500, 300, 120, 20, "B1 57"},
      {"width 70000 keeps its low 16 bits, 4464", 70000, 300, 96, 10, "70 11"},
      {"width 40000 reads as -25536", 40000, 300, 96, 10, "40 9C"},
  };
  for (const Case& c : cases) {
    SetSize(records.settings, c.width, c.height);
    ASSERT_TRUE(Save(c.dpi)) << c.name;
    const auto file = ReadFileBytes(path);
    // Every row compares bytes inside the header, so this check keeps the iterators below within
    // the file.
    ASSERT_GE(file.size(), kPlaceableHeaderSize) << c.name;
    const auto expected = Hex(c.bytes);
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + c.at, file.begin() + c.at + expected.size()), expected)
        << c.name;
    std::uint32_t all = 0;
    for (std::size_t at = 0; at < kPlaceableHeaderSize; at += 2) all ^= GetU16(&file[at]);
    EXPECT_EQ(all, 0u) << c.name;
  }
}

// After the header comes a standard metafile whose own size field, in 16-bit
// words, accounts for the rest of the file, up to its end record.
TEST_F(WmfFixture, FileIsTheHeaderThenTheMetafile) {
  ASSERT_TRUE(Save());
  const auto file = ReadFileBytes(path);
  ASSERT_GT(file.size(), kPlaceableHeaderSize + 18);
  const std::uint8_t* metafile = &file[kPlaceableHeaderSize];
  EXPECT_EQ(GetU16(metafile), 1u) << "in memory";
  EXPECT_EQ(GetU16(metafile + 2), 9u) << "header words";
  EXPECT_EQ(GetU16(metafile + 4), 0x0300u) << "version";
  EXPECT_EQ(file.size(), kPlaceableHeaderSize + 2 * std::size_t{GetU32(metafile + 6)});
  // The end record is three words, six bytes: a 32-bit size and then a 16-bit function number.
  const std::uint8_t* last = &file[file.size() - 6];
  EXPECT_EQ(GetU32(last), 3u) << "META_EOF is three words";
  EXPECT_EQ(GetU16(last + 4), 0u) << "META_EOF";
}

TEST_F(WmfFixture, ReplacesAnExistingFile) {
  testing::WriteFileBytes(path, {1, 2, 3});
  ASSERT_TRUE(Save());
  const auto file = ReadFileBytes(path);
  ASSERT_GT(file.size(), kPlaceableHeaderSize);
  EXPECT_EQ(GetU32(&file[0]), 0x9AC6CDD7u);
}

// Each failure returns false, and an old file stays byte for byte.
TEST_F(WmfFixture, FailuresLeaveTheOldFile) {
  const std::vector<std::uint8_t> old{'o', 'l', 'd'};
  testing::WriteFileBytes(path, old);
  const std::string tooLong(1200, 'a');  // more than 928 codewords
  SetMessage(records.settings, tooLong.c_str());
  EXPECT_FALSE(Save()) << "message does not fit";
  EXPECT_EQ(ReadFileBytes(path), old);

  // A message that fits, so that the remaining failures can come only from the path.
  SetMessage(records.settings, "12");
  const std::string missing = dir.File("missing/symbol.wmf");
  EXPECT_FALSE(SaveAsWmf(records, colors, 96, missing.c_str())) << "folder missing";
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_FALSE(SaveAsWmf(records, colors, 96, dir.path().c_str())) << "a folder's name";
  EXPECT_TRUE(std::filesystem::is_directory(dir.path()));
}

TEST(PlaceableMetafile, IndependentReadersDrawTheBmp) {
  testing::ExpectReadersDrawTheBmp(testing::WmfReaders(), "wmf", SaveAsWmf);
}

}  // namespace
}  // namespace pdf417
