// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "platform/platform.h"
#include "support/decode.h"

namespace pdf417 {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;

std::vector<std::uint8_t> Bytes(const char* text) { return {text, text + std::strlen(text)}; }

TEST(ReplaceFile, WritesThePartsInOrderAndReplacesTheOldFile) {
  TempDir dir;
  const std::string path = dir.File("out.bin");
  testing::WriteFileBytes(path, Bytes("old content"));
  const auto a = Bytes("head"), b = Bytes("-body");
  ASSERT_TRUE(platform::ReplaceFile(path.c_str(), {a, b}));
  EXPECT_EQ(ReadFileBytes(path), Bytes("head-body"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no temporary left";
}

TEST(ReplaceFile, FailureLeavesTheOldFileAndNoTemporary) {
  TempDir dir;
  const std::string existing = dir.File("keep.bin");
  testing::WriteFileBytes(existing, Bytes("precious"));
  std::filesystem::create_directory(dir.File("folder"));
  const auto data = Bytes("new");
  struct Case { const char* name; std::string path; };
  const Case cases[] = {
      {"missing folder", dir.File("missing/out.bin")},
      {"a folder", dir.File("folder")},
      {"trailing slash", dir.File("keep.bin/")},
      {"empty name", ""},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(platform::ReplaceFile(c.path.c_str(), {data})) << c.name;
  }
  EXPECT_EQ(ReadFileBytes(existing), Bytes("precious"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2) << "no temporary left";
}

TEST(ReplaceFile, NewFileHonoursTheUmask) {
  TempDir dir;
  const std::string path = dir.File("out.bin");
  const mode_t old = umask(022);
  ASSERT_TRUE(platform::ReplaceFile(path.c_str(), {Bytes("x")}));
  umask(old);
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

}  // namespace
}  // namespace pdf417
