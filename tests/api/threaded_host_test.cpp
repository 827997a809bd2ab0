// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// A host with many threads, linked against the shared library, calling all
// ten exports at once. The settings are shared, so a thread may draw another
// thread's message or size; but every call must finish, every save succeed,
// and every file be one whole picture that an independent reader decodes.
// Run under AddressSanitizer and ThreadSanitizer too (label tsan).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "pdf417.h"
#include "base/little_endian.h"
#include "support/decode.h"

namespace {

using pdf417::testing::ReadFileBytes;
using pdf417::testing::TempDir;

struct Look {
  std::string message;
  int width, height;
  int orientation;
};

const Look kLooks[] = {
    {"first thread's message", 420, 260, 0},
    {"SECOND", 500, 300, 2},
    {"3", 360, 360, 1},
    {"a longer message of the fourth kind, 0123456789", 640, 300, 0},
};

struct Mix {
  const char* name;
  int threads;
  int rounds;
  bool clipboard;  // with no display: fails at once, but takes its turn
};
void PrintTo(const Mix& mix, std::ostream* out) { *out << mix.name; }

class ThreadedHost : public ::testing::TestWithParam<Mix> {};

TEST_P(ThreadedHost, EveryCallFinishesAndEveryFileIsWhole) {
  const Mix& mix = GetParam();
  unsetenv("DISPLAY");
  TempDir dir;
  const std::string shared = dir.File("shared.bmp");
  std::vector<std::thread> threads;
  std::vector<int> failures(static_cast<std::size_t>(mix.threads), 0);
  for (int t = 0; t < mix.threads; ++t) {
    threads.emplace_back([&, t] {
      const Look& look = kLooks[static_cast<std::size_t>(t) % std::size(kLooks)];
      const std::string bmp = dir.File("t" + std::to_string(t) + ".bmp");
      const std::string wmf = dir.File("t" + std::to_string(t) + ".wmf");
      for (int round = 0; round < mix.rounds; ++round) {
        if (round % 7 == 0) PDF417SetDefault();
        PDF417SetMessage(look.message.c_str());
        PDF417SetSize(look.width, look.height);
        PDF417SetInfo1(t % 4, 0.05, 3.0, 0);
        PDF417SetInfo2(4 + t % 5, 2 + t % 3, look.orientation, t % 3);
        PDF417SetBackColor(255, 255, 255);
        PDF417SetBarColor(0, 0, 0);
        int& failed = failures[static_cast<std::size_t>(t)];
        failed += PDF417SaveAsBMP(bmp.c_str()) != 1;
        failed += PDF417SaveAsWMF(wmf.c_str()) != 1;
        failed += PDF417SaveAsBMP(shared.c_str()) != 1;
        if (mix.clipboard) failed += PDF417CopyToClipboard() != 0;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < mix.threads; ++t) EXPECT_EQ(failures[static_cast<std::size_t>(t)], 0) << "thread " << t;

  // Decoded after the threads, from one thread: the reader is not ours to race.
  std::set<std::string> messages{"12"};
  for (const Look& look : kLooks) messages.insert(look.message);
  std::vector<std::string> bmps{shared};
  for (int t = 0; t < mix.threads; ++t) bmps.push_back(dir.File("t" + std::to_string(t) + ".bmp"));
  for (const std::string& path : bmps) {
    const auto image = pdf417::testing::ReadOneBitBmp(ReadFileBytes(path));
    ASSERT_TRUE(image) << path << " is no BMP of ours";
    const auto decoded = pdf417::testing::DecodePdf417(*image);
    ASSERT_TRUE(decoded) << path << " holds no readable symbol";
    EXPECT_EQ(messages.count(std::string(decoded->begin(), decoded->end())), 1u) << path;
  }
  for (int t = 0; t < mix.threads; ++t) {
    const std::string path = dir.File("t" + std::to_string(t) + ".wmf");
    const auto file = ReadFileBytes(path);
    ASSERT_GE(file.size(), 22u + 18u) << path;
    EXPECT_EQ(pdf417::GetU32(file.data()), 0x9AC6CDD7u) << path;
    std::uint32_t checksum = 0;
    for (std::size_t at = 0; at < 22; at += 2) checksum ^= pdf417::GetU16(file.data() + at);
    EXPECT_EQ(checksum, 0) << path;
    // The metafile header's size, in 16-bit words, is the rest of the file.
    EXPECT_EQ(std::size_t{pdf417::GetU32(file.data() + 22 + 6)} * 2, file.size() - 22) << path;
  }
}

INSTANTIATE_TEST_SUITE_P(Mixes, ThreadedHost,
                         ::testing::Values(Mix{"TwoThreadsSavingFiles", 2, 40, false},
                                           Mix{"SixteenThreadsAllTenExports", 16, 12, true}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
