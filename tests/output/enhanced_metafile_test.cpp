// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "api/settings.h"
#include "output/output_records.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "base/little_endian.h"
#include "support/decode.h"
#include "support/exports_emf.h"
#include "support/metafile_readers.h"

namespace pdf417 {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;

TEST(EmfFile, IndependentReadersDrawTheBmp) {
  testing::ExpectReadersDrawTheBmp(testing::EmfReaders(), "emf", testing::SaveExportsEmf);
}

// Each failure returns false, and an old file stays byte for byte.
TEST(EmfFile, FailuresLeaveTheOldFile) {
  TempDir dir;
  const std::string path = dir.File("symbol.emf");
  SymbolRecords records;
  Colors colors;
  SetDefault(records.settings, records.codewords, colors);
  const std::vector<std::uint8_t> old{'o', 'l', 'd'};
  testing::WriteFileBytes(path, old);
  const std::string tooLong(1200, 'a');  // more than 928 codewords
  SetMessage(records.settings, tooLong.c_str());
  EXPECT_FALSE(testing::SaveExportsEmf(records, colors, 96, path.c_str())) << "message does not fit";
  EXPECT_EQ(ReadFileBytes(path), old);

  SetMessage(records.settings, "12");
  const std::string missing = dir.File("missing/symbol.emf");
  EXPECT_FALSE(testing::SaveExportsEmf(records, colors, 96, missing.c_str())) << "folder missing";
  EXPECT_FALSE(std::filesystem::exists(missing));
  ASSERT_TRUE(testing::SaveExportsEmf(records, colors, 96, path.c_str()));
  EXPECT_EQ(GetU32(&ReadFileBytes(path)[40]), 0x464D4520u) << "replaced by an EMF";
}

// At the exports' settings the tool writes each metafile, by the file's name
// or by --format, with the same bytes as the library's own outputs.
TEST(EmfFile, ToolWritesBothMetafiles) {
  TempDir dir;
  SymbolRecords records;
  Colors colors;
  SetDefault(records.settings, records.codewords, colors);
  SetMessage(records.settings, "tool");
  const std::string emf = dir.File("own.emf"), wmf = dir.File("own.wmf");
  ASSERT_TRUE(testing::SaveExportsEmf(records, colors, 96, emf.c_str()));
  ASSERT_TRUE(SaveAsWmf(records, colors, 96, wmf.c_str()));
  struct Case { const char* name; std::string output, options, same; };
  const Case cases[] = {
      {".emf", dir.File("a.emf"), "", emf},
      {".WMF", dir.File("a.WMF"), "", wmf},
      {"--format emf", dir.File("a.picture"), "--format emf", emf},
  };
  for (const Case& c : cases) {
    const std::string command = std::string(PDF417_TOOL_PATH) + " tool --size 500x300 --ec-level 3 --columns 2 --min-rows 10 --compaction byte " + c.options + " -o '" + c.output + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << c.name;
    EXPECT_TRUE(ReadFileBytes(c.output) == ReadFileBytes(c.same)) << c.name;
  }
}

}  // namespace
}  // namespace pdf417
