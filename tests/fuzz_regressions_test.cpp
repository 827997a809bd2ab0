// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// Replays, through the fuzzers' own entry functions, every input that ever
// made a fuzzer fail, and the seed corpus. An input that breaks an invariant
// aborts the test, after its name has been printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "support/decode.h"

namespace {

namespace fs = std::filesystem;

struct Target {
  const char* name;
  int (*entry)(const std::uint8_t*, std::size_t);
};

void PrintTo(const Target& target, std::ostream* out) { *out << target.name; }

class FuzzReplay : public ::testing::TestWithParam<Target> {
 protected:
  // Returns how many inputs ran; a folder that cannot be read fails the test,
  // which would otherwise pass with nothing replayed.
  static std::size_t ReplayFolder(const fs::path& folder, const Target& target) {
    std::vector<fs::path> inputs;
    std::error_code missing;
    fs::directory_iterator entries(folder, missing);
    if (missing) {
      ADD_FAILURE() << "cannot read " << folder.string() << ": " << missing.message();
      return 0;
    }
    for (const auto& entry : entries) {
      if (entry.is_regular_file() && !entry.path().filename().string().starts_with(".")) {
        inputs.push_back(entry.path());
      }
    }
    std::sort(inputs.begin(), inputs.end());
    for (const fs::path& input : inputs) {
      std::fprintf(stderr, "replaying %s\n", input.string().c_str());
      const auto bytes = pdf417::testing::ReadFileBytes(input.string());
      target.entry(bytes.data(), bytes.size());
    }
    return inputs.size();
  }
};

TEST_P(FuzzReplay, EveryInputThatEverFailedRunsClean) {
  ReplayFolder(fs::path(PDF417_TEST_DATA) / "fuzz-regressions" / GetParam().name, GetParam());
}

TEST_P(FuzzReplay, SeedCorpusRunsClean) {
  EXPECT_GT(ReplayFolder(fs::path(PDF417_FUZZ_CORPUS) / GetParam().name, GetParam()), 0u)
      << "the seed corpus is missing";
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay,
                         ::testing::Values(Target{"capi", pdf417::fuzz::FuzzCApi},
                                           Target{"exports", pdf417::fuzz::FuzzExports},
                                           Target{"tool", pdf417::fuzz::FuzzTool}),
                         [](const ::testing::TestParamInfo<Target>& test) { return std::string(test.param.name); });

}  // namespace
