// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/decode.h"

extern char** environ;

namespace pdf417::testing {

// What a run of the tool in a process of its own gave back.
struct Outcome {
  int status = -1;
  std::string out, err;
};

inline std::string TextOfFile(const std::string& path) {
  const auto bytes = ReadFileBytes(path);
  return {bytes.begin(), bytes.end()};
}

// Runs the tool with `args`, standard input from `input` (or /dev/null), its
// output and errors kept in `dir`.
inline Outcome RunToolProcess(const TempDir& dir, std::vector<std::string> args,
                              const std::string& input = "/dev/null") {
  args.insert(args.begin(), PDF417_TOOL_PATH);
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const std::string outPath = dir.File("stdout.txt"), errPath = dir.File("stderr.txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  Outcome outcome;
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  outcome.out = TextOfFile(outPath);
  outcome.err = TextOfFile(errPath);
  return outcome;
}

// The bytes zxing-cpp reads from a one-bit BMP file; nothing when it reads none.
inline std::optional<std::vector<std::uint8_t>> DecodeBmpFile(const std::string& path) {
  const auto image = ReadOneBitBmp(ReadFileBytes(path));
  if (!image) return std::nullopt;
  return DecodePdf417(*image);
}

}  // namespace pdf417::testing
