// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The command-line tool, run as a user runs it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/decode.h"

extern char** environ;

namespace {

using pdf417::testing::ReadFileBytes;
using pdf417::testing::TempDir;

struct Outcome {
  int status = -1;
  std::string out, err;
};

// Runs the tool with `args`, standard input from `input` (or /dev/null).
Outcome RunTool(const TempDir& dir, std::vector<std::string> args, const std::string& input = "/dev/null") {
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
  auto text = [](const std::string& path) {
    const auto bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
  };
  outcome.out = text(outPath);
  outcome.err = text(errPath);
  return outcome;
}

std::optional<std::vector<std::uint8_t>> Decode(const std::string& path) {
  const auto image = pdf417::testing::ReadOneBitBmp(ReadFileBytes(path));
  if (!image) return std::nullopt;
  return pdf417::testing::DecodePdf417(*image);
}

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(Tool, MessageFromTheArgument) {
  TempDir dir;
  const Outcome run = RunTool(dir, {"Hello, world", "-o", dir.File("a.bmp")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Decode(dir.File("a.bmp")), Bytes("Hello, world"));
}

TEST(Tool, BinaryInputSurvivesWhole) {
  TempDir dir;
  std::vector<std::uint8_t> message;
  for (int i = 0; i < 300; ++i) message.push_back(static_cast<std::uint8_t>(i * 7));  // zero bytes too
  pdf417::testing::WriteFileBytes(dir.File("in.bin"), message);
  for (bool fromStdin : {false, true}) {
    const std::string out = dir.File(fromStdin ? "stdin.bmp" : "file.bmp");
    const Outcome run = fromStdin ? RunTool(dir, {"-o", out, "--size", "600", "400", "--columns", "8"}, dir.File("in.bin"))
                                  : RunTool(dir, {"--input", dir.File("in.bin"), "-o", out, "--size", "600", "400", "--columns", "8"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Decode(out), message) << (fromStdin ? "standard input" : "--input");
  }
}

TEST(Tool, FormatFollowsTheFileName) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("v1.2"));
  struct Case { const char* name; std::string file; std::string magic; };
  const Case cases[] = {
      {"bmp", dir.File("a.bmp"), "BM"},
      {"wmf, upper case", dir.File("a.WMF"), "\xD7\xCD"},  // the placeable key
      {"emf", dir.File("a.emf"), std::string("\x01\x00", 2)},  // EMR_HEADER
      {"no extension: bmp", dir.File("v1.2/plain"), "BM"},
  };
  for (const Case& c : cases) {
    const Outcome run = RunTool(dir, {"format", "-o", c.file});
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
    const auto bytes = ReadFileBytes(c.file);
    ASSERT_GE(bytes.size(), 2u) << c.name;
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 2), c.magic) << c.name;
  }
}

TEST(Tool, InfoReportsTheSymbol) {
  TempDir dir;
  const Outcome run = RunTool(dir, {"12", "-o", dir.File("a.bmp"), "--info", "--dpi", "300", "--size", "1500", "900"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "rows 10\ncolumns 2\ncodewords 20\nmodule width 8\nrow height 24\n");
}

TEST(Tool, OptionsReachTheSymbol) {
  TempDir dir;
  const Outcome run = RunTool(dir, {"options", "-o", dir.File("a.bmp"), "--orientation", "90", "--compact",
                                    "--frame", "dashed", "--columns", "4", "--error-correction", "4",
                                    "--bar-color", "#102030", "--background-color", "#F0F0F0"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Decode(dir.File("a.bmp")), Bytes("options"));
}

// Each mistake is told on standard error, with a non-zero status and no file.
TEST(Tool, MistakesAreReported) {
  TempDir dir;
  const std::string out = dir.File("x.bmp");
  struct Case { const char* name; std::vector<std::string> args; std::string says; };
  const Case cases[] = {
      {"orientation", {"m", "-o", out, "--orientation", "45"}, "orientation"},
      {"colour", {"m", "-o", out, "--bar-color", "red"}, "#RRGGBB"},
      {"error correction", {"m", "-o", out, "--error-correction", "9"}, "error-correction"},
      {"columns", {"m", "-o", out, "--columns", "30"}, "columns"},
      {"size", {"m", "-o", out, "--size", "0", "10"}, "size"},
      {"x dimension", {"m", "-o", out, "-x", "-1"}, "x-dimension"},
      {"format", {"m", "-o", out, "--format", "gif"}, "format"},
      {"no output", {"m"}, "output"},
      {"unreadable input", {"-i", dir.File("none.txt"), "-o", out}, "none.txt"},
      {"does not fit", {std::string(1200, 'a'), "-o", out}, "does not fit"},
      {"t = 8 never fits", {"m", "-o", out, "-e", "8"}, "does not fit"},
      {"unwritable output", {"m", "-o", dir.File("missing/x.bmp")}, "cannot write"},
      {"why it is unwritable", {"m", "-o", dir.File("missing/x.bmp")}, "'" + dir.File("missing") + "': No such file or directory"},
  };
  for (const Case& c : cases) {
    const Outcome run = RunTool(dir, c.args);
    EXPECT_NE(run.status, 0) << c.name;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.name << ": " << run.err;
    EXPECT_FALSE(std::filesystem::exists(out)) << c.name;
  }
}

TEST(Tool, HelpListsEveryOption) {
  TempDir dir;
  const Outcome run = RunTool(dir, {"--help"});
  EXPECT_EQ(run.status, 0);
  for (const char* option : {"--input", "--output", "--format", "--error-correction", "--x-dimension", "--ratio",
                             "--compact", "--min-rows", "--columns", "--orientation", "--frame", "--bar-color",
                             "--background-color", "--size", "--dpi", "--info"}) {
    EXPECT_NE(run.out.find(option), std::string::npos) << option;
  }
}

}  // namespace
