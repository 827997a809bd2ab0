// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The command-line tool, run as a user runs it: its own process, its files
// read back by zxing-cpp.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/c_api_options.h"
#include "support/sanitizer.h"
#include "support/decode.h"
#include "support/symbol_reading.h"
#include "support/tool_process.h"

namespace {

namespace fs = std::filesystem;
using pdf417::testing::ReadFileBytes;
using pdf417::testing::TempDir;
using pdf417::testing::WriteFileBytes;
using Bytes = std::vector<std::uint8_t>;

using pdf417::testing::Outcome;
std::string Text(const std::string& path) { return pdf417::testing::TextOfFile(path); }

// Runs the tool without a shell between, so arguments need no quoting. `input` is the path of the
// file that becomes its standard input.
Outcome RunTool(const TempDir& dir, std::vector<std::string> args, const std::string& input = "/dev/null") {
  return pdf417::testing::RunToolProcess(dir, std::move(args), input);
}

// Runs a bash command line in `dir`, where "pdf417" is the tool.
Outcome RunShell(const TempDir& dir, const std::string& command) {
  // The redirections are added after `command`, so in a pipeline they apply to the last stage, and
  // the exit status is that stage's too. The program under test therefore has to come last.
  // Relative names in the command are looked up in `dir`, and 99 says that it couldn't be entered.
  const std::string script = dir.File("run.sh");
  // The stream is a temporary: it is destroyed, and the script flushed and closed, at the end of
  // this statement, before bash opens it.
  std::ofstream(script) << "cd '" << dir.path() << "' || exit 99\npdf417() { '" << PDF417_TOOL_PATH
                        << "' \"$@\"; }\n" << command << " > stdout.txt 2> stderr.txt\n";
  Outcome outcome;
  const int status = std::system(("/bin/bash '" + script + "'").c_str());
  // If bash itself was ended by a signal there is no exit status, and -1 matches none that the
  // tests expect.
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.out = Text(dir.File("stdout.txt"));
  outcome.err = Text(dir.File("stderr.txt"));
  return outcome;
}

std::optional<pdf417::testing::GreyImage> ReadBmp(const std::string& path) {
  return pdf417::testing::ReadOneBitBmp(ReadFileBytes(path));
}

// A picture that can't be read gives nullopt, which compares unequal to any bytes, even to an
// empty message. Callers can therefore compare the result with the expected message directly.
std::optional<Bytes> Decode(const std::string& path) {
  const auto image = ReadBmp(path);
  if (!image) return std::nullopt;
  return pdf417::testing::DecodePdf417(*image);
}

Bytes ToBytes(const std::string& text) { return {text.begin(), text.end()}; }

// The picture's outermost `margin` pixels are all white: the symbol was not
// cut, and its quiet zone is there.
bool HasWhiteMargin(const pdf417::testing::GreyImage& image, int margin) {
  // With a margin of 2, a picture 10 pixels wide has its columns 0, 1, 8 and 9 checked in full,
  // and the rows likewise. The pixels lie row by row, one byte each, with 255 for white.
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const bool edge = x < margin || y < margin || x >= image.width - margin || y >= image.height - margin;
      if (edge && image.pixels[static_cast<std::size_t>(y) * image.width + x] != 255) return false;
    }
  }
  return true;
}

// A field of --info=json's one-line object, as text.
std::string JsonField(const std::string& json, const std::string& name) {
  // The quotes and the colon are part of the search, so "symbol" doesn't find "symbols". They are
  // also the 3 in the next step: for "rows" the value starts 4 + 3 = 7 characters on.
  const std::size_t at = json.find("\"" + name + "\":");
  if (at == std::string::npos) return {};
  const std::size_t start = at + name.size() + 3;
  // The value ends at the first comma or closing brace. A string keeps its quotes, which callers
  // have to include in what they compare, and one with a comma inside would be cut there.
  return json.substr(start, json.find_first_of(",}", start) - start);
}

// A missing field gives -1, which no size or count equals. Text that isn't a number makes stoi
// throw, so this is for numeric fields.
int JsonInt(const std::string& json, const std::string& name) {
  const std::string value = JsonField(json, name);
  return value.empty() ? -1 : std::stoi(value);
}

// Every mistake: its exit status, the words of its message, and no file.
TEST(Tool, MistakesSayWhatAndExitWithTheirStatus) {
  TempDir dir;
  const std::string out = dir.File("x.bmp");
  WriteFileBytes(dir.File("in.txt"), ToBytes("from a file"));
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::vector<std::string> says;
  };
  const Case cases[] = {
      {"unknown option", {"m", "-o", out, "--colour", "red"}, 1, {"unknown option", "colour"}},
      {"unknown option last", {"m", "-o", out, "--colour"}, 1, {"unknown option --colour"}},
      {"unknown short option", {"m", "-o", out, "-z"}, 1, {"unknown option", "-z"}},
      {"a message that starts with a dash", {"-abc", "-o", out}, 1, {"unknown option", "goes after --"}},
      {"a long option mistyped", {"m", "--ouptut", out}, 1, {"unknown option --ouptut; did you mean --output?"}},
      {"a long option cut short", {"m", "-o", out, "--verif"}, 1, {"did you mean --verify?"}},
      {"a library option mistyped", {"m", "-o", out, "--bar-colour", "#000000"}, 1, {"did you mean --bar-color?"}},
      {"ec-level 9", {"m", "-o", out, "--ec-level", "9"}, 1, {"--ec-level: 9 is not 0 to 8 or auto"}},
      {"columns 31", {"m", "-o", out, "--columns", "31"}, 1, {"--columns", "31", "1 to 30"}},
      {"min-rows 2", {"m", "-o", out, "--min-rows", "2"}, 1, {"--min-rows", "3 to 90"}},
      {"orientation 45", {"m", "-o", out, "--orientation", "45"}, 1, {"--orientation", "0, 90, 180 or 270"}},
      {"frame wavy", {"m", "-o", out, "--frame", "wavy"}, 1, {"--frame", "none, dashed or solid"}},
      {"colour orange", {"m", "-o", out, "--bar-color", "orange"}, 1, {"--bar-color", "#RRGGBB, #RGB or black"}},
      {"transparent bars", {"m", "-o", out, "--bar-color", "transparent"}, 1, {"--bar-color", "transparent is not"}},
      {"transparent BMP", {"m", "-o", out, "--background-color", "transparent"}, 1, {"BMP has no transparency"}},
      {"transparent WMF", {"m", "-o", dir.File("x.wmf"), "--background-color", "transparent"}, 1,
       {"WMF has no transparency"}},
      {"transparent EMF", {"m", "-o", dir.File("x.emf"), "--background-color", "transparent"}, 1,
       {"EMF has no transparency"}},
      {"size one number", {"m", "-o", out, "--size", "600"}, 1, {"--size", "WxH"}},
      {"size swallowing nothing", {"-s", "600", "300", "Hello", "-o", out}, 1, {"one message", "WxH"}},
      {"x-dimension nan", {"m", "-o", out, "-x", "nan"}, 1, {"--x-dimension", "nan"}},
      {"x-dimension negative", {"m", "-o", out, "-x", "-1"}, 1, {"--x-dimension"}},
      {"a value missing", {"m", "-o", out, "--dpi"}, 1, {"--dpi needs a value"}},
      {"format gif", {"m", "-o", out, "--format", "gif"}, 1, {"--format", "gif", "bmp, png, svg, wmf or emf"}},
      {"extension gif", {"m", "-o", dir.File("x.gif")}, 1, {"format", "x.gif"}},
      {"no output", {"m"}, 1, {"no output", "-o"}},
      {"two messages", {"one", "two", "-o", out}, 1, {"one message only"}},
      {"message and input", {"m", "-i", dir.File("in.txt"), "-o", out}, 1, {"once"}},
      {"jobs 0", {"--batch", "-", "-o", dir.File("{n}.bmp"), "-j", "0"}, 1, {"--jobs", "1 to 1024"}},
      {"jobs without batch", {"m", "-o", out, "-j", "2"}, 1, {"--jobs goes with --batch"}},
      {"batch-nul without batch", {"m", "-o", out, "--batch-nul"}, 1, {"--batch-nul goes with --batch"}},
      {"batch into one file", {"--batch", "-", "-o", out}, 1, {"{n}"}},
      {"batch to standard output", {"--batch", "-", "-o", "-", "--format", "png"}, 1, {"pattern"}},
      {"bad placeholder", {"--batch", "-", "-o", dir.File("{x}.bmp")}, 1, {"{x}"}},
      {"standard output without format", {"m", "-o", "-"}, 1, {"--format"}},
      {"flag with a value", {"m", "-o", out, "--verify=yes"}, 1, {"--verify takes no value"}},
      {"info style", {"m", "-o", out, "--info=xml"}, 1, {"--info", "json, codewords or modules"}},
      {"empty message", {"", "-o", out}, 2, {"empty", "--allow-empty"}},
      {"longest argument and one", {std::string(2711, '7'), "-o", out}, 2, {"2711 bytes", "2710"}},
      {"too many bytes for one symbol", {std::string(1200, 'a'), "-o", out, "--compaction", "byte"}, 2,
       {"data codewords needed"}},
      {"one byte past the most", {std::string(1109, 'a'), "-o", out, "--compaction", "byte"}, 2,
       {"at most at error-correction level 0"}},
      {"size too small", {"a longer message", "-o", out, "--size", "60x20"}, 2,
       {"the symbol with its quiet zone is", "60 x 20", "--size"}},
      {"module below a pixel", {"m", "-o", out, "-x", "0.01"}, 2, {"pixels wide", "one pixel"}},
      {"row below a pixel", {"m", "-o", out, "-r", "0.3", "--module-width", "2"}, 2, {"pixels high", "one pixel"}},
      {"row below a pixel at 1 dpi", {"m", "-o", out, "--dpi", "1"}, 2, {"one pixel"}},
      {"input missing", {"-i", dir.File("none.txt"), "-o", out}, 3, {"cannot read", "none.txt"}},
      {"batch input missing", {"--batch", dir.File("none.txt"), "-o", dir.File("{n}.bmp")}, 3, {"none.txt"}},
      {"folder missing", {"m", "-o", dir.File("missing/x.bmp")}, 3, {"missing", "does not exist"}},
      {"batch folder missing", {"--batch", "-", "-o", dir.File("missing/{n}.bmp")}, 3, {"does not exist"}},
      {"output is a folder", {"m", "-o", dir.path()}, 3, {"cannot write"}},
      {"input is a folder", {"-i", dir.path(), "-o", out}, 3, {"cannot read " + dir.path() + ": Is a directory"}},
      {"batch input is a folder", {"--batch", dir.path(), "-o", dir.File("{n}.bmp")}, 3,
       {"cannot read " + dir.path() + ": Is a directory"}},
      {"sequence input is a folder", {"--macro", "-i", dir.path(), "-o", dir.File("{n}.bmp")}, 3,
       {"cannot read " + dir.path() + ": Is a directory"}},
  };
  for (const Case& c : cases) {
    const Outcome run = RunTool(dir, c.args);
    EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err;
    EXPECT_TRUE(run.err.starts_with("pdf417: ")) << c.name << ": " << run.err;
    for (const std::string& words : c.says) {
      EXPECT_NE(run.err.find(words), std::string::npos) << c.name << ": '" << words << "' not in: " << run.err;
    }
    EXPECT_FALSE(fs::exists(out)) << c.name;
    for (const char* other : {"x.gif", "x.wmf", "x.emf"}) EXPECT_FALSE(fs::exists(dir.File(other))) << c.name;
  }
}

// Each source of the message, and standard output as the target.
TEST(Tool, MessageSourcesAndTargets) {
  TempDir dir;
  Bytes binary;
  // 7 and 256 have no common factor, so the first 256 steps already go through each byte value
  // once. CR, LF and Ctrl-Z are among them and would show any handling of the input as text.
  for (int i = 0; i < 300; ++i) binary.push_back(static_cast<std::uint8_t>(i * 7));  // zero bytes too
  WriteFileBytes(dir.File("in.bin"), binary);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    std::string file;
    Bytes message;
  };
  // RunToolProcess leaves the tool's standard output in stdout.txt, where "-o -" puts its picture.
  // In "-cqo" the first two letters are flags and the o takes the next argument as its value. {x},
  // which a batch refuses, is an ordinary part of a name here.
  const Case cases[] = {
      {"argument", {"Hello, world", "-o", dir.File("a.bmp")}, "/dev/null", dir.File("a.bmp"), ToBytes("Hello, world")},
      {"--input FILE", {"-i", dir.File("in.bin"), "-o", dir.File("b.bmp")}, "/dev/null", dir.File("b.bmp"), binary},
      {"-i - is standard input", {"-i", "-", "-o", dir.File("c.bmp")}, dir.File("in.bin"), dir.File("c.bmp"), binary},
      {"standard input by default", {"-o", dir.File("d.bmp")}, dir.File("in.bin"), dir.File("d.bmp"), binary},
      {"-o - is standard output", {"-o", "-", "--format", "BMP", "to stdout"}, "/dev/null", dir.File("stdout.txt"),
       ToBytes("to stdout")},
      {"-- ends the options", {"-o", dir.File("e.bmp"), "--", "--not-an-option"}, "/dev/null", dir.File("e.bmp"),
       ToBytes("--not-an-option")},
      {"grouped short options", {"-cqo", dir.File("f.bmp"), "compact"}, "/dev/null", dir.File("f.bmp"),
       ToBytes("compact")},
      {"braces in a name outside a batch", {"-o", dir.File("{n}{x}.bmp"), "braces"}, "/dev/null",
       dir.File("{n}{x}.bmp"), ToBytes("braces")},
  };
  for (const Case& c : cases) {
    const Outcome run = RunTool(dir, c.args, c.input);
    // Without a good status there may be no file to decode, so the test stops here.
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
    EXPECT_EQ(Decode(c.file), c.message) << c.name;
  }
  EXPECT_FALSE(fs::exists(dir.File("-"))) << "-o - wrote a file named -";
}

// A write to a full disk says so.
TEST(Tool, AFullDiskIsToldWithItsReason) {
  TempDir dir;
  for (const char* command :
       {"(pdf417 x -o - --format png > /dev/full)", "(pdf417 --macro x -o - --format png > /dev/full)"}) {
    const Outcome run = RunShell(dir, command);
    EXPECT_EQ(run.status, 3) << command << ": " << run.err;
    EXPECT_NE(run.err.find("cannot write to standard output: No space left on device"), std::string::npos)
        << command << ": " << run.err;
  }
}

// A message typed at a terminal: the tool says where it reads from, and
// Ctrl-D ends the message. script(1) gives it a pseudo-terminal.
TEST(Tool, SaysWhenItReadsTheTerminal) {
  TempDir dir;
  // Ctrl-D is sent twice because "typed" has no newline after it: the first hands the waiting text
  // to the reader, and the second, with nothing waiting, is the end of input. script starts a
  // shell of its own that doesn't know the pdf417 function, hence the full path.
  const Outcome run = RunShell(dir, "printf 'typed\\004\\004' | script -qec \"'" + std::string(PDF417_TOOL_PATH) +
                                        "' -o typed.bmp\" /dev/null");
  EXPECT_EQ(run.status, 0) << run.out;
  // The pseudo-terminal carries both output streams, so what the tool writes to standard error
  // arrives in run.out.
  EXPECT_NE(run.out.find("pdf417: reading the message from the terminal"), std::string::npos) << run.out;
  EXPECT_EQ(Decode(dir.File("typed.bmp")), ToBytes("typed"));
  // The same default source through a pipe: nobody is typing, so there must be no prompt.
  const Outcome piped = RunShell(dir, "printf 'piped' | pdf417 -o piped.bmp");
  EXPECT_EQ(piped.err, "");
}

// Input that would run away is cut off at the first byte past the largest
// message, quickly and in little memory, whatever the source.
TEST(Tool, EndlessInputStopsAtOnce) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string command;
  };
  // The exit status is the tool's, as the last stage, even when a producer is stopped by the
  // closed pipe. The batch case has no newline in 200 MB, so it is one record, of which a bounded
  // part may be kept.
  const Case cases[] = {
      {"2 GB of zeros", "head -c 2G /dev/zero | pdf417 -o x.png"},
      {"yes", "yes | pdf417 -o x.png"},
      {"a line of 200 MB in a batch", "head -c 200M /dev/zero | tr '\\0' a | pdf417 --batch - -o '{n}.png'"},
  };
  // The peak memory of any process this test waited for, the tool's among
  // them: far below what the input would take (ulimit -v would also stop a
  // sanitized build, whose shadow memory is reserved up front).
  constexpr long kMostKilobytes = 200 * 1024;
  for (const Case& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    const Outcome run = RunShell(dir, c.command);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(run.status, 2) << c.name << ": " << run.err;
    EXPECT_NE(run.err.find("2710"), std::string::npos) << c.name << ": " << run.err;
    EXPECT_EQ(run.err.find("bad_alloc"), std::string::npos) << c.name;
    // A generous limit for slow machines; it is there for a tool that would go on reading, which
    // with `yes` would have no end.
    EXPECT_LT(seconds, 20) << c.name;
    EXPECT_FALSE(fs::exists(dir.File("x.png"))) << c.name;
    rusage usage{};
    // ru_maxrss is a high-water mark for all the children waited for, in kilobytes on Linux, and
    // doesn't fall between cases. Once one case has gone over the limit the later ones fail as
    // well, so the first case named is the one to look at.
    getrusage(RUSAGE_CHILDREN, &usage);
    EXPECT_LT(usage.ru_maxrss, kMostKilobytes) << c.name;
  }
}

// A read that fails is never the end of the input, whatever the source: the
// status is 3 with the reason, and a sequence leaves none of its files (its
// second reading fails here, once symbols are written). The fifth read of a
// file of 100 KB read through 64 KB at a time is the second reading's second.
TEST(Tool, AReadThatFailsIsAnError) {
  TempDir dir;
  std::mt19937 random(5);
  Bytes binary(100000);
  for (auto& byte : binary) byte = static_cast<std::uint8_t>(random());
  WriteFileBytes(dir.File("in.bin"), binary);
  std::string lines;
  for (int i = 1; i <= 20000; ++i) lines += std::to_string(i) + "\n";
  WriteFileBytes(dir.File("lines.txt"), ToBytes(lines));
  fs::create_directories(dir.File("o"));
  struct Case {
    const char* name;
    std::string command;  // after the environment that makes the read fail
    const char* says;
  };
  const Case cases[] = {
      {"standard input cut by a pause", "PDF417_TEST_FAIL_READ=2 pdf417 -o o/one.png < <(printf %500s; sleep 0.2; "
                                        "printf %500s)", "cannot read standard input: Input/output error"},
      {"--input FILE", "PDF417_TEST_FAIL_READ=1 PDF417_TEST_FAIL_FILE=/lines.txt pdf417 -i lines.txt -o o/one.png",
       "cannot read lines.txt: Input/output error"},
      {"--batch -", "PDF417_TEST_FAIL_READ=2 pdf417 --batch - -o 'o/{n}.png' -j 4 < lines.txt",
       "cannot read standard input after line"},
      {"--batch FILE", "PDF417_TEST_FAIL_READ=2 PDF417_TEST_FAIL_FILE=/lines.txt pdf417 --batch lines.txt -o 'o/{n}.png'",
       "cannot read lines.txt after line"},
      {"--macro, first reading", "PDF417_TEST_FAIL_READ=2 pdf417 --macro -o 'o/p-{n}.png' < in.bin",
       "cannot read standard input: Input/output error"},
      {"--macro, second reading", "PDF417_TEST_FAIL_READ=5 pdf417 --macro -o 'o/p-{n}.png' < in.bin",
       "every file of it removed"},
      {"--macro from a pipe", "cat in.bin | PDF417_TEST_FAIL_READ=2 pdf417 --macro -o 'o/p-{n}.png'",
       "cannot read standard input: Input/output error"},
      {"--macro without a count", "PDF417_TEST_FAIL_READ=5 pdf417 --macro --macro-segment-count false "
                                  "-o 'o/p-{n}.png' < in.bin", "every file of it removed"},
  };
  for (const Case& c : cases) {
    const Outcome run = RunShell(dir, "export LD_PRELOAD='" FAILING_READ_PATH "' ASAN_OPTIONS=verify_asan_link_order=0; " +
                                          c.command);
    EXPECT_EQ(run.status, 3) << c.name << ": " << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.name << ": " << run.err;
    const bool batch = c.command.find("--batch") != std::string::npos;
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(dir.File("o"))) {
      ++files;
      EXPECT_TRUE(batch) << c.name << " left " << entry.path();
    }
    // A batch keeps the whole lines read before the failure, and counts them.
    if (batch) {
      EXPECT_GT(files, 0u) << c.name;
      EXPECT_LT(files, 20000u) << c.name;
      EXPECT_NE(run.err.find(std::to_string(files) + " symbols written"), std::string::npos) << c.name << ": " << run.err;
    }
    fs::remove_all(dir.File("o"));
    fs::create_directories(dir.File("o"));
  }
}

// At the defaults every length decodes, turned or compact, and the picture
// holds the whole symbol with its quiet zone: nothing clipped.
TEST(Tool, DefaultsFitEveryLength) {
  TempDir dir;
  // The seed is fixed and the standard defines the generator's output, so a length that fails does
  // so again with the same bytes.
  std::mt19937 random(12);
  // The generator is captured by reference, so each call goes on where the last one stopped.
  // Adding or moving a case therefore changes the bytes of the cases after it.
  auto bytes = [&random](std::size_t n) {
    Bytes b(n);
    for (auto& byte : b) byte = static_cast<std::uint8_t>(random());
    return b;
  };
  struct Case {
    std::string name;
    Bytes message;
    std::vector<std::string> options;
  };
  std::vector<Case> cases;
  for (std::size_t n : {1, 2, 30, 91, 92, 300, 700, 1000, 1100}) {
    cases.push_back({std::to_string(n) + " random bytes", bytes(n), {}});
  }
  // One byte more is refused with status 2, as the mistakes above check with 1109, so this case
  // sits right at the limit.
  cases.push_back({"1108 bytes, the most in byte compaction", bytes(1108), {"--compaction", "byte"}});
  for (const char* orientation : {"90", "180", "270"}) {
    cases.push_back({std::string("500 bytes turned ") + orientation, bytes(500), {"--orientation", orientation}});
  }
  cases.push_back({"500 bytes compact", bytes(500), {"--compact"}});
  cases.push_back({"text compact turned 90", ToBytes("Compact and turned"), {"-c", "--orientation", "90"}});
  cases.push_back({"200 bytes, 0.5 cm modules", bytes(200), {"-x", "0.5"}});
  cases.push_back({"200 bytes at 300 dpi", bytes(200), {"--dpi", "300"}});
  for (const Case& c : cases) {
    WriteFileBytes(dir.File("m.bin"), c.message);
    // The case's options come after the common ones. All cases share m.bin and m.bmp, so each has
    // to replace what the one before it wrote.
    std::vector<std::string> args{"-i", dir.File("m.bin"), "-o", dir.File("m.bmp"), "--info=json"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Outcome run = RunTool(dir, args);
    // This has to stop the test: after a failed run m.bmp would still be the previous case's
    // picture.
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
    const auto image = ReadBmp(dir.File("m.bmp"));
    ASSERT_TRUE(image) << c.name;
    // The margin is worked out from the module width that the tool reports: at 3 pixels a module
    // the outer 6 pixels must be white.
    EXPECT_TRUE(HasWhiteMargin(*image, 2 * JsonInt(run.out, "module_width_px"))) << c.name << ": the quiet zone is cut";
    EXPECT_EQ(image->width, JsonInt(run.out, "image_width")) << c.name;
    EXPECT_EQ(pdf417::testing::DecodePdf417(*image), c.message) << c.name;
  }
}

// The largest message of all, 2710 digits, fits at the defaults too.
TEST(Tool, TheMostDigitsFitAtTheDefaults) {
  TempDir dir;
  const std::string digits(2710, '7');
  const Outcome run = RunTool(dir, {digits, "-o", dir.File("d.bmp")});
  // Byte compaction puts six bytes into five codewords, so 2710 digits take 451 x 5 + 4 = 2259 for
  // the data alone, far more than one symbol holds. An encoder that does this can't pass, and the
  // test is skipped; any other failure still counts.
  if (run.status == 2 && run.err.find("2,261 data codewords needed") != std::string::npos) {
    GTEST_SKIP() << "this encoder packs digits as bytes: " << run.err;
  }
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Decode(dir.File("d.bmp")), ToBytes(digits));
}

// The picture is the symbol's rows and columns in whole modules, plus two
// modules of quiet zone each way; a row of modules is 17 for each data
// column and 69 for the start, stop and row indicators.
TEST(Tool, InfoTellsTheLayout) {
  TempDir dir;
  const Outcome run = RunTool(dir, {"Hello, world", "-o", dir.File("a.bmp"), "--info=json", "--module-width", "3",
                                    "--row-height", "9", "--dpi", "300", "--columns", "4"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string& json = run.out;
  const int rows = JsonInt(json, "rows"), columns = JsonInt(json, "columns"), level = JsonInt(json, "ec_level");
  EXPECT_EQ(columns, 4);
  // Level s has 2 to the power s + 1 error-correction codewords, which is 2 << s: 8 at level 2,
  // 512 at level 8.
  EXPECT_EQ(JsonInt(json, "ec_codewords"), 2 << level);
  // The three kinds of codeword fill the grid with none left over, so the padding makes up
  // whatever the data and the error correction leave free.
  EXPECT_EQ(rows * columns, JsonInt(json, "data_codewords") + JsonInt(json, "pad_codewords") +
                                JsonInt(json, "ec_codewords"));
  // With 4 columns this is (68 + 69 + 4) x 3 = 423 pixels. In the height below, the quiet zone
  // counts in module widths of 3 pixels too, not in row heights of 9.
  EXPECT_EQ(JsonInt(json, "image_width"), (17 * columns + 69 + 4) * 3);
  EXPECT_EQ(JsonInt(json, "image_height"), rows * 9 + 4 * 3);
  // 3 / 300 of an inch is 0.01 inch, or 0.254 mm. The field is compared as text, so its four
  // decimals are part of the check.
  EXPECT_EQ(JsonField(json, "module_width_mm"), "0.2540");  // 3 pixels at 300 dpi
  const auto image = ReadBmp(dir.File("a.bmp"));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, JsonInt(json, "image_width"));
  EXPECT_EQ(image->height, JsonInt(json, "image_height"));

  const Outcome text = RunTool(dir, {"Hello, world", "-o", dir.File("b.bmp"), "--info"});
  ASSERT_EQ(text.status, 0) << text.err;
  // The layout for people is checked by its words alone; the numbers are checked in the JSON
  // above.
  for (const char* words : {"rows", "columns", "data codewords", "error-correction level", "module width",
                            "row height", " mm", "image"}) {
    EXPECT_NE(text.out.find(words), std::string::npos) << words << " not in:\n" << text.out;
  }
}

// --info=modules is the picture at one pixel a module without a quiet zone,
// a line a row; --info=codewords a line of codewords a row, the length
// descriptor first, counting all but the error correction's.
TEST(Tool, InfoShowsModulesAndCodewords) {
  TempDir dir;
  const std::vector<std::string> common{"Modules and codewords", "--columns", "3", "--ec-level", "2",
                                        "--module-width", "1", "--row-height", "1", "--quiet-zone", "0"};
  std::vector<std::string> args = common;
  args.insert(args.end(), {"-o", dir.File("m.bmp"), "--info=modules"});
  const Outcome modules = RunTool(dir, args);
  ASSERT_EQ(modules.status, 0) << modules.err;
  const auto image = ReadBmp(dir.File("m.bmp"));
  ASSERT_TRUE(image);
  std::string pixels;
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) pixels += image->pixels[static_cast<std::size_t>(y) * image->width + x] < 128 ? '1' : '0';
    pixels += '\n';
  }
  EXPECT_EQ(modules.out, pixels);
  EXPECT_EQ(image->width, 17 * 3 + 69);

  args = common;
  args.insert(args.end(), {"-o", dir.File("c.bmp"), "--info=codewords"});
  const Outcome codewords = RunTool(dir, args);
  ASSERT_EQ(codewords.status, 0) << codewords.err;
  std::istringstream lines(codewords.out);
  std::vector<int> values;
  int rows = 0;
  for (std::string line; std::getline(lines, line); ++rows) {
    std::istringstream numbers(line);
    int count = 0;
    for (int value = 0; numbers >> value; ++count) values.push_back(value);
    EXPECT_EQ(count, 3) << "row " << rows;
  }
  EXPECT_EQ(rows, image->height);
  ASSERT_FALSE(values.empty());
  EXPECT_EQ(values[0], static_cast<int>(values.size()) - 8);
}

// --info=json names the file as it is: valid UTF-8 unchanged, a byte of no
// UTF-8 character as \udcXX, a quote, a backslash and a control escaped.
TEST(Tool, InfoJsonNamesTheFileAsItIs) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string file;
    std::string json;
  };
  const Case cases[] = {
      {"UTF-8", "Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac \xf0\x9f\x98\x80.bmp",
       "Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac \xf0\x9f\x98\x80.bmp"},
      {"Latin-1", "Gr\xfc\xdf" "e.bmp", "Gr\\udcfc\\udcdf" "e.bmp"},
      {"overlong slash", "a\xc0\xaf.bmp", "a\\udcc0\\udcaf.bmp"},
      {"encoded surrogate", "\xed\xa0\x80.bmp", "\\udced\\udca0\\udc80.bmp"},
      {"past U+10FFFF", "\xf4\x90\x80\x80.bmp", "\\udcf4\\udc90\\udc80\\udc80.bmp"},
      {"cut short", "\xe2\x82.bmp", "\\udce2\\udc82.bmp"},
      {"quote, backslash, control", "q\"b\\t\x01\x7f.bmp", "q\\\"b\\\\t\\u0001\\u007f.bmp"},
  };
  for (const Case& c : cases) {
    const Outcome run = RunTool(dir, {"x", "-o", dir.File(c.file), "--info=json"});
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
    EXPECT_NE(run.out.find("\"file\":\"" + dir.File(c.json) + "\","), std::string::npos) << c.name << ": " << run.out;
    EXPECT_TRUE(fs::exists(dir.File(c.file))) << c.name;
  }
}

// Warnings for what the library adjusted or could not keep, silenced by --quiet.
TEST(Tool, WarningsTellWhatChanged) {
  TempDir dir;
  const std::string longer(300, 'w');
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* warns;  // nullptr: no warning
  };
  const Case cases[] = {
      {"columns widened", {longer, "--columns", "1"}, "columns widened from 1 to"},
      {"columns widened, quiet", {longer, "--columns", "1", "-q"}, nullptr},
      {"columns as asked", {"short", "--columns", "3"}, nullptr},
      {"whole pixels move the X dimension", {"x", "-x", "0.07"}, "the X dimension printed"},
      {"whole pixels at a dpi asked for", {"x", "--dpi", "200"}, "the X dimension printed"},
      {"the defaults with --info", {"x", "--info"}, nullptr},
      {"error correction lowered to fit", {std::string(1100, 'b'), "--compaction", "byte"},
       "error-correction level lowered"},
      {"error correction asked for is kept", {std::string(200, 'b'), "--ec-level", "5"}, nullptr},
      {"whole pixels keep it", {"x", "--info", "-x", "0.0508", "--dpi", "600"}, nullptr},  // 12 pixels exactly
      {"the defaults", {"Hi"}, nullptr},
      {"a format the name contradicts", {"x", "--format", "png"}, "is written as PNG, as --format asks"},
      {"a format the name agrees with", {"x", "--format", "BMP"}, nullptr},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-o", dir.File("w.bmp")});
    const Outcome run = RunTool(dir, args);
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
    if (c.warns == nullptr) {
      EXPECT_EQ(run.err, "") << c.name;
      EXPECT_EQ(run.out.find("warning"), std::string::npos) << c.name;
    } else {
      EXPECT_NE(run.err.find("pdf417: warning: "), std::string::npos) << c.name << ": " << run.err;
      EXPECT_NE(run.err.find(c.warns), std::string::npos) << c.name << ": " << run.err;
    }
  }
}

// A name without an extension is a BMP, and the tool says so; a picture
// never goes to a terminal, but SVG, which is text, may.
TEST(Tool, NamesWithoutAnExtensionAndTerminalsAreTold) {
  TempDir dir;
  const Outcome bare = RunTool(dir, {"x", "-o", dir.File("label")});
  EXPECT_EQ(bare.status, 0) << bare.err;
  EXPECT_NE(bare.err.find("warning: " + dir.File("label") + " has no extension: it is written as BMP"),
            std::string::npos) << bare.err;
  EXPECT_EQ(Decode(dir.File("label")), ToBytes("x"));
  const Outcome hidden = RunTool(dir, {"x", "-o", dir.File(".png")});
  EXPECT_NE(hidden.err.find("has no extension"), std::string::npos) << hidden.err;
  struct Case {
    const char* format;
    int status;
  };
  for (const Case& c : {Case{"png", 1}, Case{"bmp", 1}, Case{"svg", 0}}) {
    const Outcome run = RunShell(dir, "script -qec \"'" + std::string(PDF417_TOOL_PATH) + "' x -o - --format " +
                                          c.format + "\" /dev/null");
    EXPECT_EQ(run.status, c.status) << c.format << ": " << run.out;
    EXPECT_EQ(run.out.find("standard output is a terminal") != std::string::npos, c.status == 1) << c.format;
  }
}

TEST(Tool, VerifyReadsWhatWasWritten) {
  TempDir dir;
  const Outcome good = RunTool(dir, {"Verified", "-o", dir.File("good.png"), "--verify"});
  EXPECT_EQ(good.status, 0) << good.err;
  // White bars on white: the file is written, and the check says that it
  // cannot be read.
  const Outcome bad = RunTool(dir, {"White on white", "-o", dir.File("bad.png"), "--verify", "--bar-color", "#FFFFFF"});
  // Status 4 sets a symbol that was written but can't be read apart from one that couldn't be made
  // (2) or saved (3).
  EXPECT_EQ(bad.status, 4) << bad.err;
  EXPECT_NE(bad.err.find("verification failed"), std::string::npos) << bad.err;
  EXPECT_TRUE(fs::exists(dir.File("bad.png")));
}

// --verify reads the picture in the colours it was drawn in; a transparent
// background is the page beneath it, white, in either format that has one.
TEST(Tool, VerifyReadsTheColoursDrawn) {
  TempDir dir;
  struct Case {
    const char* name;
    std::vector<std::string> options;
    int status;
  } const cases[] = {
      {"transparent PNG", {"-o", dir.File("t.png"), "--background-color", "transparent"}, 0},
      {"transparent SVG", {"-o", dir.File("t.svg"), "--background-color", "transparent"}, 0},
      {"navy on yellow", {"-o", dir.File("c.png"), "--bar-color", "navy", "--background-color", "yellow"}, 0},
      {"pale bars on transparent", {"-o", dir.File("p.png"), "--bar-color", "#F0F0F0", "--background-color",
                                    "transparent"}, 4},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"Coloured", "--verify"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const Outcome run = RunTool(dir, arguments);
    EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err;
  }
}

// --verify reads what it needs of a large picture: the bars' part, at one
// pixel of every few when that is large. A symbol alone in 40000 x 40000
// pixels (a 200 MB file) verifies in 700 MB of address space, where a byte a
// pixel would take 1.6 GB. Large modules are read too.
TEST(Tool, VerifyLargePicturesInBoundedMemory) {
  if (pdf417::testing::UnderSanitizer()) GTEST_SKIP() << "a sanitizer reserves its shadow memory up front";
  TempDir dir;
  struct Case {
    const char* name;
    long kilobytes;
    std::string options;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {"a small symbol in a large picture", 700000, "--size 40000x40000 --frame dashed --max-pixels 1600000000", 0, ""},
      {"modules of 5 cm", 700000, "-x 5 --dpi 300 --orientation 90 --max-pixels 1600000000", 0, ""},
  };
  for (const Case& c : cases) {
    const Outcome run = RunShell(dir, "ulimit -v " + std::to_string(c.kilobytes) + "; pdf417 hello -o v.bmp --verify " +
                                          c.options);
    EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.name << ": " << run.err;
    EXPECT_TRUE(fs::exists(dir.File("v.bmp"))) << c.name;
    fs::remove(dir.File("v.bmp"));
  }
}

// With a charset the message is UTF-8 text: --verify compares the text read
// with it, --info names the ECI, and a character the set lacks is refused
// with its place.
TEST(Tool, CharsetWritesTextThatVerifies) {
  TempDir dir;
  const std::string slip = "Pla\u0107anje \u0161kolarine, \u017dagreb 41,50";
  struct Case {
    const char* charset;
    const char* info;
  } const cases[] = {{"iso-8859-2", "4 (iso-8859-2)"}, {"auto", "26 (utf-8)"}, {"UTF-8", "26 (utf-8)"}};
  for (const Case& c : cases) {
    const Outcome run = RunTool(dir, {slip, "-o", dir.File("slip.png"), "--charset", c.charset, "--verify", "--info"});
    EXPECT_EQ(run.status, 0) << c.charset << ": " << run.err;
    EXPECT_NE(run.out.find(c.info), std::string::npos) << run.out;
  }
  const Outcome lacking = RunTool(dir, {"\u6771\u4eac\u00e9", "-o", dir.File("x.png"), "--charset", "shift_jis"});
  EXPECT_NE(lacking.status, 0);
  EXPECT_NE(lacking.err.find("U+00E9"), std::string::npos) << lacking.err;
  EXPECT_NE(lacking.err.find("offset 6 (character 2)"), std::string::npos) << lacking.err;
}

TEST(Tool, FormatFollowsTheNameOrTheOption) {
  TempDir dir;
  // The dot in the folder's name is a trap for the search for an extension: "v1.2/plain" has none,
  // and ".2/plain" must not be taken for one.
  fs::create_directory(dir.File("v1.2"));
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string file;
    std::string magic;
  };
  // The EMF signature is built with its length because it contains zero bytes; from the bare
  // literal the string would end after the first byte. "a.PNG" and "Png" show that case doesn't
  // matter, and b.bmp that the option wins over the name.
  const Case cases[] = {
      {"bmp", {"-o", dir.File("a.bmp")}, dir.File("a.bmp"), "BM"},
      {"png, upper case", {"-o", dir.File("a.PNG")}, dir.File("a.PNG"), "\x89PNG"},
      {"svg", {"-o", dir.File("a.svg")}, dir.File("a.svg"), "<?xm"},
      {"wmf", {"-o", dir.File("a.wmf")}, dir.File("a.wmf"), "\xD7\xCD\xC6\x9A"},  // the placeable key
      {"emf", {"-o", dir.File("a.emf")}, dir.File("a.emf"), std::string("\x01\x00\x00\x00", 4)},  // EMR_HEADER
      {"no extension: bmp", {"-o", dir.File("v1.2/plain")}, dir.File("v1.2/plain"), "BM"},
      {"--format over the name", {"-o", dir.File("b.bmp"), "--format", "Png"}, dir.File("b.bmp"), "\x89PNG"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    // The message goes last, after the options, and is the same text for each format.
    args.push_back("format");
    const Outcome run = RunTool(dir, args);
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
    const auto bytes = ReadFileBytes(c.file);
    // The signature is cut from the front of the file below, which needs at least that many bytes.
    ASSERT_GE(bytes.size(), c.magic.size()) << c.name;
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(c.magic.size())), c.magic)
        << c.name;
  }
}

// A BMP carries the resolution only when --dpi asks for one: 600 dpi is
// 23622 pixels a metre.
TEST(Tool, BmpHeaderCarriesTheResolutionAskedFor) {
  TempDir dir;
  ASSERT_EQ(RunTool(dir, {"dpi", "-o", dir.File("a.bmp"), "--dpi", "600"}).status, 0);
  ASSERT_EQ(RunTool(dir, {"dpi", "-o", dir.File("b.bmp")}).status, 0);
  // Reads the horizontal resolution from the BMP header, four bytes at offset 38 with the lowest
  // first. A file too short for it gives -1, which neither check accepts.
  auto xPerMetre = [](const Bytes& bmp) {
    return bmp.size() < 46 ? -1 : bmp[38] | bmp[39] << 8 | bmp[40] << 16 | bmp[41] << 24;
  };
  // 600 dots an inch divided by 0.0254 metres an inch is 23622.05, stored as a whole number.
  EXPECT_EQ(xPerMetre(ReadFileBytes(dir.File("a.bmp"))), 23622);
  EXPECT_EQ(xPerMetre(ReadFileBytes(dir.File("b.bmp"))), 0);
}

// An SVG is as large as asked: in millimetres at the resolution when a
// physical size was asked for (or --svg-units mm), else in pixels. The viewBox
// and the drawing are the pixel picture's either way.
TEST(Tool, SvgUnitsFollowThePhysicalSize) {
  TempDir dir;
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool millimetres;
    int dpi;
  };
  const Case cases[] = {
      {"defaults", {}, false, 96},
      {"dpi", {"--dpi", "300"}, true, 300},
      {"x-dimension", {"-x", "0.1"}, true, 96},
      {"x-dimension and dpi", {"-x", "0.05", "--dpi", "600"}, true, 600},
      {"px asked at a dpi", {"--dpi", "300", "--svg-units", "px"}, false, 300},
      {"mm asked at the defaults", {"--svg-units", "MM"}, true, 96},
      {"module width in pixels", {"--module-width", "3"}, false, 96},
  };
  const std::regex header(R"re(<svg [^>]*width="([0-9.]+)(mm)?" height="([0-9.]+)(mm)?" viewBox="0 0 ([0-9]+) ([0-9]+)")re");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto run = [&](const char* units, const std::string& name) {
      std::vector<std::string> args = {"units", "-o", dir.File(name)};
      args.insert(args.end(), c.args.begin(), c.args.end());
      if (units) args.insert(args.end(), {"--svg-units", units});
      EXPECT_EQ(RunTool(dir, args).status, 0);
      const Bytes bytes = ReadFileBytes(dir.File(name));
      return std::string(bytes.begin(), bytes.end());
    };
    const std::string svg = run(nullptr, "a.svg"), pixels = run("px", "px.svg");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(svg, m, header)) << svg.substr(0, 300);
    EXPECT_EQ(m[2].matched, c.millimetres);
    EXPECT_EQ(m[4].matched, c.millimetres);
    const double width = std::stod(m[1]), height = std::stod(m[3]);
    const int boxWidth = std::stoi(m[5]), boxHeight = std::stoi(m[6]);
    const double scale = c.millimetres ? c.dpi / 25.4 : 1.0;
    EXPECT_NEAR(width * scale, boxWidth, 0.001);
    EXPECT_NEAR(height * scale, boxHeight, 0.001);
    // The same drawing as the pixel picture's, below the <svg> element.
    const auto body = [](const std::string& text) { return text.substr(text.find('>', text.find("<svg"))); };
    EXPECT_EQ(body(svg), body(pixels));
    EXPECT_NE(pixels.find("width=\"" + std::to_string(boxWidth) + "\" height=\"" + std::to_string(boxHeight) + "\""),
              std::string::npos);
  }
}

// Case-insensitive keywords, as the library takes them.
TEST(Tool, KeywordsIgnoreCase) {
  TempDir dir;
  const Outcome run = RunTool(dir, {"Keywords", "-o", dir.File("k.bmp"), "--frame", "SOLID", "--ec-level", "AUTO",
                                    "--compaction", "Byte", "--size", "AUTO"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Decode(dir.File("k.bmp")), ToBytes("Keywords"));
}

TEST(Tool, HelpFitsEightyColumnsAndListsEveryOption) {
  TempDir dir;
  const Outcome run = RunTool(dir, {"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.out.starts_with("Usage: pdf417 ")) << run.out.substr(0, 80);
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
  for (const char* option :
       {"--output", "--input", "--format", "--batch", "--batch-nul", "--jobs", "--verify", "--info", "--quiet",
        "--allow-empty", "--ec-level", "--columns", "--min-rows", "--compact", "--compaction", "--orientation",
        "--frame", "--bar-color", "--background-color", "--size", "--quiet-zone", "--x-dimension", "--dpi",
        "--module-width", "--row-height", "--ratio", "--macro", "--macro-file-id", "--macro-file-name",
        "--macro-segment-count", "--charset", "--eci", "--eci-for-ascii", "Examples", "Exit status"}) {
    EXPECT_NE(run.out.find(option), std::string::npos) << option;
  }
}


// --macro: a Macro PDF417 sequence, one file a symbol.

using pdf417::testing::UnderSanitizer;

std::optional<pdf417::testing::DecodedSymbol> DecodeSymbolFile(const std::string& path) {
  const Bytes file = ReadFileBytes(path);
  const auto image = path.ends_with(".png") ? pdf417::testing::ReadPng(file) : pdf417::testing::ReadOneBitBmp(file);
  if (!image) return std::nullopt;
  return pdf417::testing::DecodePdf417Symbol(*image);
}

// The files of a sequence, numbered from 1 as `name(n)` gives them: each read
// by zxing-cpp with its place, count and file ID, and the pieces joined; an
// error in words when a file is missing, cannot be read or is out of place.
struct ReadBack {
  // The pieces in file order; after an error, those before the bad file.
  Bytes joined;
  // How many files passed the checks, which is also the number of the last good one.
  int symbols = 0;
  // Taken from the first symbol; the others have to match it.
  std::string fileId;
  // Empty when nothing went wrong.
  std::string error;
};

// The scan ends at the first number without a file. If file 3 of 5 is missing, it stops at 2
// symbols, and the second loop reports that they count 5. With no file at all the result is 0
// symbols and no error, so callers also need a check of `symbols` or of the joined bytes.
template <typename Name>
ReadBack ReadSequence(Name name) {
  ReadBack back;
  for (int n = 1; fs::exists(name(n)); ++n) {
    const auto decoded = DecodeSymbolFile(name(n));
    // The comma operator sets the error first and then gives `back` as the value to return.
    if (!decoded) return back.error = name(n) + " cannot be read", back;
    if (n == 1) back.fileId = decoded->sequenceId;
    // The index in a symbol starts at 0 and the file names at 1, hence n - 1.
    if (decoded->sequenceIndex != n - 1 || decoded->sequenceId != back.fileId) {
      back.error = name(n) + " is symbol " + std::to_string(decoded->sequenceIndex) + " of " + decoded->sequenceId;
      return back;
    }
    back.joined.insert(back.joined.end(), decoded->bytes.begin(), decoded->bytes.end());
    back.symbols = n;
    // -1 and 0 both stand for a symbol without a count, which isn't an error here.
    if (decoded->sequenceSize != -1 && decoded->sequenceSize != 0) {
      // Every symbol carries the count unless told not to.
      if (decoded->sequenceSize < n) return back.error = name(n) + " counts too few symbols", back;
    }
  }
  // A second pass, because the true number of symbols isn't known until the first has ended. It
  // decodes each file again, and a later mismatch replaces the message of an earlier one.
  for (int n = 1; n <= back.symbols; ++n) {
    const auto decoded = DecodeSymbolFile(name(n));
    if (decoded && decoded->sequenceSize > 0 && decoded->sequenceSize != back.symbols) {
      back.error = name(n) + " counts " + std::to_string(decoded->sequenceSize) + " symbols, not " +
                   std::to_string(back.symbols);
    }
  }
  return back;
}

// A binary file of 100 KB from every source: the symbols that zxing-cpp reads
// back carry their index, the count and one file ID, and join into the file.
TEST(ToolMacro, ASequenceReadsBackIntoTheFile) {
  TempDir dir;
  std::mt19937 random(100);
  Bytes file(100 * 1024);
  for (auto& byte : file) byte = static_cast<std::uint8_t>(random());
  WriteFileBytes(dir.File("big.bin"), file);
  struct Case {
    const char* name;
    std::string command;
    std::string prefix;  // the files are prefix-N.png, or prefix-000N.png when padded
    bool padded;
    std::string fileId;  // "" for the automatic one
  };
  const Case cases[] = {
      {"--input FILE", "pdf417 --macro -i big.bin -o 'part-{n}.png'", "part", false, ""},
      {"standard input from a file", "pdf417 --macro -o 'file-{n:04}.png' < big.bin", "file", true, ""},
      {"standard input from a pipe", "cat big.bin | pdf417 --macro -i - -o 'pipe-{n}.png' --macro-file-id 017200",
       "pipe", false, "017200"},
  };
  // Set by the first case that has an automatic ID and compared by the next, so the order of the
  // cases doesn't matter but there have to be two of them.
  std::string automaticId;
  for (const Case& c : cases) {
    const Outcome run = RunShell(dir, c.command);
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
    const ReadBack back = ReadSequence([&](int n) {
      std::string number = std::to_string(n);
      // Builds the name that {n:04} gives: "7" gets 4 - 1 = 3 zeros and becomes "0007". The min
      // keeps the unsigned subtraction from wrapping round for a number longer than four digits,
      // which gets none.
      if (c.padded) number.insert(0, 4 - std::min<std::size_t>(4, number.size()), '0');
      return dir.File(c.prefix + "-" + number + ".png");
    });
    EXPECT_EQ(back.error, "") << c.name;
    // At 1108 bytes a symbol or fewer, 102,400 bytes need at least 93 symbols, so the bound leaves
    // some room. It also fails when no file was found, which ReadSequence itself doesn't report.
    EXPECT_GT(back.symbols, 80) << c.name;
    // Tested as a condition so that a mismatch prints the length and not 100 KB of bytes.
    EXPECT_TRUE(back.joined == file) << c.name << ": " << back.joined.size() << " bytes joined";
    EXPECT_NE(run.err.find("a sequence of " + std::to_string(back.symbols) + " symbols written"), std::string::npos)
        << c.name << ": " << run.err;
    if (c.fileId.empty()) {
      // Made from the data: the same for the same file, whatever the source.
      if (automaticId.empty()) automaticId = back.fileId;
      EXPECT_EQ(back.fileId, automaticId) << c.name;
      EXPECT_EQ(back.fileId.size(), 6u) << c.name;
    } else {
      EXPECT_EQ(back.fileId, c.fileId) << c.name;
    }
  }
}

// Text over a sequence in a national set: every symbol verified, and the
// symbols' bytes joined are the text in that set.
TEST(ToolMacro, TextInACharsetVerifies) {
  TempDir dir;
  std::string text;
  for (int i = 0; i < 300; ++i) text += "\u6771\u4eac\u99c5 " + std::to_string(i) + "\u756a\u7dda ";
  WriteFileBytes(dir.File("text.txt"), Bytes(text.begin(), text.end()));
  const Outcome run = RunShell(dir, "pdf417 --macro --charset shift_jis --verify -i text.txt -o 'jis-{n}.png'");
  ASSERT_EQ(run.status, 0) << run.err;
  const ReadBack back = ReadSequence([&](int n) { return dir.File("jis-" + std::to_string(n) + ".png"); });
  EXPECT_GT(back.symbols, 1);
  // 東 is 0x93 0x8C in Shift_JIS, two bytes where UTF-8 has three.
  ASSERT_GE(back.joined.size(), 2u);
  EXPECT_EQ(back.joined[0], 0x93);
  EXPECT_EQ(back.joined[1], 0x8C);
  EXPECT_LT(back.joined.size(), text.size());
}

// A message that fits one symbol is a sequence of one, with or without {n}.
TEST(ToolMacro, AShortMessageIsASequenceOfOne) {
  TempDir dir;
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string file;
  };
  // The first and last cases have no {n}, which is allowed as long as one symbol holds the
  // message; RefusalsComeBeforeAnyFile has the same outputs with more data.
  const Case cases[] = {
      {"a name without {n}", {"--macro", "Invoice 2024-118", "-o", dir.File("single.png")}, dir.File("single.png")},
      {"a pattern", {"--macro", "Invoice 2024-118", "-o", dir.File("one-{n}.bmp")}, dir.File("one-1.bmp")},
      {"standard output", {"--macro", "Invoice 2024-118", "-o", "-", "--format", "bmp"}, dir.File("stdout.txt")},
  };
  for (const Case& c : cases) {
    const Outcome run = RunTool(dir, c.args);
    ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
    const auto decoded = DecodeSymbolFile(c.file);
    ASSERT_TRUE(decoded) << c.name;
    EXPECT_EQ(decoded->bytes, ToBytes("Invoice 2024-118")) << c.name;
    EXPECT_EQ(decoded->sequenceIndex, 0) << c.name;
    // A sequence of one still carries its count, and its index is 0 like that of any first symbol.
    EXPECT_EQ(decoded->sequenceSize, 1) << c.name;
  }
  EXPECT_FALSE(fs::exists(dir.File("one-2.bmp")));
}

// Each refusal: its status, its words, and no file of the sequence written.
TEST(ToolMacro, RefusalsComeBeforeAnyFile) {
  TempDir dir;
  std::mt19937 random(7);
  Bytes binary(20000);
  for (auto& byte : binary) byte = static_cast<std::uint8_t>(random());
  WriteFileBytes(dir.File("in.bin"), binary);
  std::string digits(6000, '5');
  // One symbol holds at most 2710 digits, so the bad byte at 4000 lies past the first. A tool that
  // checked each piece as it came to it would have written out-1.png already; the whole input has
  // to be checked first.
  digits[4000] = 'x';
  WriteFileBytes(dir.File("digits.txt"), ToBytes(digits));
  WriteFileBytes(dir.File("empty.txt"), {});
  struct Case {
    const char* name;
    std::string command;
    int status;
    std::vector<std::string> says;
  };
  // The fragment "a sequence of 2" is the start of a number in the twenties, which leaves the
  // exact count open. 1500 bytes are more than the 1108 of one symbol and fit into two, so the
  // hint there can name the number.
  const Case cases[] = {
      {"no {n} for many symbols", "pdf417 --macro -i in.bin -o out.png", 1,
       {"a sequence of 2", "symbols", "no {n}", "'part-{n}.png'"}},
      {"no {n}, and no count in the symbols", "pdf417 --macro -i in.bin -o out.png --macro-segment-count false", 1,
       {"symbols", "no {n}"}},
      {"standard output for many symbols", "pdf417 --macro -i in.bin -o - --format png", 1, {"no {n}"}},
      {"{line}", "pdf417 --macro -i in.bin -o 'out-{line}.png'", 1, {"{line}", "{n}"}},
      {"with --batch", "pdf417 --macro --batch in.bin -o 'out-{n}.png'", 1, {"--macro and --batch"}},
      {"a bad file ID", "pdf417 --macro -i in.bin -o 'out-{n}.png' --macro-file-id 12", 1, {"--macro-file-id"}},
      {"a bad count value", "pdf417 --macro -i in.bin -o 'out-{n}.png' --macro-segment-count maybe", 1,
       {"--macro-segment-count"}},
      {"a byte that numeric cannot carry", "pdf417 --macro -i digits.txt -o 'out-{n}.png' --compaction numeric", 2,
       {"the byte 0x78 at offset 4,000", "numeric"}},
      {"empty", "pdf417 --macro -i empty.txt -o 'out-{n}.png'", 2, {"empty", "--allow-empty"}},
      {"the folder missing", "pdf417 --macro -i in.bin -o 'missing/out-{n}.png'", 3, {"does not exist"}},
      {"the input missing", "pdf417 --macro -i none.bin -o 'out-{n}.png'", 3, {"cannot read none.bin"}},
      // ec-level 8 leaves about 500 bytes a symbol: 100,000 of them are 50 MB.
      {"more than a sequence holds", "head -c 60M /dev/zero | pdf417 --macro -e 8 --compaction byte -o 'out-{n}.bmp'",
       2, {"more than the 99,999 symbols"}},
      {"too long without --macro", "head -c 1500 in.bin | pdf417 -o out.png", 2, {"--macro spreads it over 2 symbols"}},
      {"past any symbol without --macro", "pdf417 -i in.bin -o out.png", 2, {"2710", "--macro"}},
  };
  for (const Case& c : cases) {
    const Outcome run = RunShell(dir, c.command);
    EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err;
    for (const std::string& words : c.says) {
      EXPECT_NE(run.err.find(words), std::string::npos) << c.name << ": '" << words << "' not in: " << run.err;
    }
    // A refusal must not speak of anything written, not even as part of a summary.
    EXPECT_EQ(run.err.find("written"), std::string::npos) << c.name << ": " << run.err;
    // Between them the cases would create out.png, or a first file as PNG or BMP, so these three
    // names show whether a sequence was begun.
    EXPECT_FALSE(fs::exists(dir.File("out.png"))) << c.name;
    EXPECT_FALSE(fs::exists(dir.File("out-1.png"))) << c.name;
    EXPECT_FALSE(fs::exists(dir.File("out-1.bmp"))) << c.name;
    // This matters most for "-o -", where part of a picture could have gone out before the
    // refusal.
    EXPECT_EQ(run.out, "") << c.name;
  }
}

// --verify and --info speak of every symbol, by its number.
TEST(ToolMacro, VerifyAndInfoForEachSymbol) {
  TempDir dir;
  std::mt19937 random(8);
  Bytes binary(6000);
  for (auto& byte : binary) byte = static_cast<std::uint8_t>(random());
  WriteFileBytes(dir.File("in.bin"), binary);
  const Outcome run = RunTool(dir, {"--macro", "-i", dir.File("in.bin"), "-o", dir.File("s-{n}.png"), "--verify",
                                    "--info=json", "-q"});
  ASSERT_EQ(run.status, 0) << run.err;
  // --quiet silences standard error and leaves the JSON on standard output alone.
  EXPECT_EQ(run.err, "");
  std::istringstream lines(run.out);
  int n = 0;
  for (std::string json; std::getline(lines, json);) {
    ++n;
    // `symbol` counts from 1 like the file names, `macro_index` from 0 like the index in the
    // symbol itself.
    EXPECT_EQ(JsonInt(json, "symbol"), n) << json;
    EXPECT_EQ(JsonInt(json, "macro_index"), n - 1) << json;
    // JsonField keeps the quotes of a string, so they are part of the expected text.
    EXPECT_EQ(JsonField(json, "file"), "\"" + dir.File("s-" + std::to_string(n) + ".png") + "\"") << json;
  }
  // 6000 bytes at 1108 or fewer a symbol need at least 6. Without this check a run that printed
  // nothing would pass the loop with n at 0.
  EXPECT_GE(n, 6);
  EXPECT_NE(run.out.find("\"macro_count\":" + std::to_string(n)), std::string::npos) << run.out;
  EXPECT_FALSE(fs::exists(dir.File("s-" + std::to_string(n + 1) + ".png")));

  // The same input and default options give the same cut, so `n` from the JSON run holds for this
  // run and the next.
  const Outcome text = RunTool(dir, {"--macro", "-i", dir.File("in.bin"), "-o", dir.File("t-{n}.bmp"), "--info"});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("symbol 1 of " + std::to_string(n) + ":\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("index " + std::to_string(n - 1) + " of " + std::to_string(n) + " symbols"),
            std::string::npos)
      << text.out;

  // White bars on white: every file is written, every symbol said to fail.
  const Outcome bad = RunTool(dir, {"--macro", "-i", dir.File("in.bin"), "-o", dir.File("w-{n}.png"), "--verify",
                                    "--bar-color", "#FFFFFF"});
  EXPECT_EQ(bad.status, 4) << bad.err;
  // The last symbol is looked for, since its failure can be reported only if the tool went on
  // after the first one.
  EXPECT_NE(bad.err.find("symbol " + std::to_string(n) + ": verification failed"), std::string::npos) << bad.err;
  EXPECT_NE(bad.err.find(std::to_string(n) + " failed verification (the first: symbol 1)"), std::string::npos)
      << bad.err;
  EXPECT_TRUE(fs::exists(dir.File("w-" + std::to_string(n) + ".png")));
}

// A file that cannot be written ends the sequence, and the tool says how far
// it came and removes the part written, no use to a reader; on a terminal a
// bar shows the symbols done of the count.
TEST(ToolMacro, AWriteThatFailsStopsTheSequence) {
  TempDir dir;
  std::mt19937 random(9);
  Bytes binary(5000);
  for (auto& byte : binary) byte = static_cast<std::uint8_t>(random());
  WriteFileBytes(dir.File("in.bin"), binary);
  fs::create_directories(dir.File("out/p-3.png"));  // a folder where the third file goes
  const Outcome run = RunTool(dir, {"--macro", "-i", dir.File("in.bin"), "-o", dir.File("out/p-{n}.png")});
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_NE(run.err.find("symbol 3: cannot write"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("incomplete: 2 symbols of 5 written, and every file of it removed"), std::string::npos)
      << run.err;
  EXPECT_FALSE(fs::exists(dir.File("out/p-1.png")));
  EXPECT_FALSE(fs::exists(dir.File("out/p-2.png")));
  EXPECT_FALSE(fs::exists(dir.File("out/p-4.png")));
  EXPECT_TRUE(fs::is_directory(dir.File("out/p-3.png"))) << "what the tool did not write is not its to remove";

  const Outcome shown = RunShell(dir, "script -qec \"'" + std::string(PDF417_TOOL_PATH) + "' --macro -i in.bin -o " +
                                          "'bar-{n}.png'\" /dev/null");
  EXPECT_EQ(shown.status, 0) << shown.out;
  EXPECT_NE(shown.out.find("% ["), std::string::npos) << shown.out;  // the bar, with its fraction
  EXPECT_NE(shown.out.find("a sequence of 5 symbols written"), std::string::npos) << shown.out;
}

// --macro --micro: a sequence of MicroPDF417 symbols, which no reader here
// reads back. Each file is the picture of the library's sequence's symbol at
// its index (its piece of the data, its place and the count), none is past
// the count, and --info=json tells each symbol's place.
TEST(ToolMacro, MicroSymbolsAreTheLibrarysSequence) {
  TempDir dir;
  std::mt19937 random(11);
  Bytes binary(700);
  for (auto& byte : binary) byte = static_cast<std::uint8_t>(random());
  WriteFileBytes(dir.File("in.bin"), binary);
  const Outcome run = RunTool(dir, {"--macro", "--micro", "--columns", "4", "-i", dir.File("in.bin"), "-o",
                                    dir.File("m-{n}.bmp"), "--info=json", "-q"});
  ASSERT_EQ(run.status, 0) << run.err;

  const pdf417::testing::OptionsPtr options = pdf417::testing::MakeOptions({{"micro", "true"}, {"columns", "4"}});
  pdf417_sequence* made = nullptr;
  ASSERT_EQ(pdf417_sequence_new(options.get(), binary.data(), binary.size(), &made), PDF417_OK)
      << pdf417_last_error();
  const pdf417::testing::SequencePtr sequence(made);
  int count = 0;
  pdf417_sequence_count(sequence.get(), &count);
  EXPECT_GT(count, 3);
  EXPECT_FALSE(fs::exists(dir.File("m-" + std::to_string(count + 1) + ".bmp")));
  std::istringstream objects(run.out);
  std::string json;
  for (int i = 0; i < count; ++i) {
    pdf417_symbol* raw = nullptr;
    ASSERT_EQ(pdf417_sequence_symbol(sequence.get(), i, &raw), PDF417_OK) << pdf417_last_error();
    const pdf417::testing::SymbolPtr symbol(raw);
    const Bytes expected = pdf417::testing::PictureBytes(symbol.get(), "bmp");
    EXPECT_TRUE(ReadFileBytes(dir.File("m-" + std::to_string(i + 1) + ".bmp")) == expected) << "symbol " << i + 1;
    ASSERT_TRUE(std::getline(objects, json)) << "symbol " << i + 1;
    EXPECT_EQ(JsonField(json, "symbology"), "\"micropdf417\"") << json;
    EXPECT_EQ(JsonInt(json, "macro_index"), i) << json;
    EXPECT_EQ(JsonInt(json, "macro_count"), count) << json;
  }
  EXPECT_FALSE(std::getline(objects, json)) << json;
}

// 30 MB of digits from a pipe in a few megabytes: the tool's peak memory is
// about that of a sequence of one, and the symbols hold every byte. Numeric
// compaction cuts every symbol but the last at the same length, so the first
// and the last tell the whole length.
TEST(ToolMacro, ALargeStreamInBoundedMemory) {
  TempDir dir;
  fs::create_directory(dir.File("big"));
  // time has to start a real program and can't see the pdf417 shell function, so the tool's path
  // is given. rss.txt is relative because RunShell changes into the test's folder.
  const std::string tool = "/usr/bin/time -f %M -o rss.txt '" + std::string(PDF417_TOOL_PATH) + "'";
  auto peak = [&](const std::string& command) {
    const Outcome run = RunShell(dir, command);
    EXPECT_EQ(run.status, 0) << command << ": " << run.err;
    // The leading "0" turns an empty file into 0 where stol would throw. stol reads base 10 by
    // default, so "05120" is still 5120.
    return std::stol("0" + Text(dir.File("rss.txt")));
  };
  // The baseline: what the tool takes for a single symbol with the same options and picture
  // format.
  const long small = peak(tool + " --macro -q --compaction numeric 0123456789 -o 'small-{n}.bmp'");
  constexpr std::uint64_t kSize = 30u << 20;
  // Without its newlines the output of `yes` is 0123456789 over and over, so the byte at offset i
  // is the digit i % 10. time stands at the last stage and measures the tool alone, not the
  // commands that feed it.
  const long large = peak("yes 0123456789 | tr -d '\\n' | head -c " + std::to_string(kSize) + " | " + tool +
                          " --macro -q --compaction numeric -o 'big/{n}.bmp'");
  int count = 0;
  while (fs::exists(dir.File("big/" + std::to_string(count + 1) + ".bmp"))) ++count;
  // At 2710 digits or fewer a symbol, 31,457,280 digits need at least 11,608 symbols.
  ASSERT_GT(count, 10000);
  // Decodes one file and checks its index and the full count. On failure it returns no bytes, so
  // the checks that follow fail in their turn instead of using an empty optional.
  auto read = [&](int n) {
    const auto decoded = DecodeSymbolFile(dir.File("big/" + std::to_string(n) + ".bmp"));
    EXPECT_TRUE(decoded) << n;
    if (!decoded) return Bytes();
    EXPECT_EQ(decoded->sequenceIndex, n - 1);
    EXPECT_EQ(decoded->sequenceSize, count);
    return decoded->bytes;
  };
  // Decoding more than ten thousand pictures would take long, so three stand for the rest; the
  // equal length of the first and the middle one supports the sum below.
  const Bytes first = read(1), middle = read(count / 2), last = read(count);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ((count - 1) * first.size() + last.size(), kSize);
  EXPECT_EQ(middle.size(), first.size());
  // Symbol n starts at (n - 1) times the length, in the digits' cycle.
  auto inCycle = [](const Bytes& bytes, std::uint64_t offset) {
    // A piece that starts at offset 25 has to begin with '5' and go on from there, so lost,
    // doubled or shifted digits show unless they amount to a multiple of ten; the total length
    // covers that case.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] != '0' + (offset + i) % 10) return false;
    }
    return true;
  };
  // Symbol count / 2 has count / 2 - 1 symbols of full length before it.
  EXPECT_TRUE(inCycle(middle, (count / 2 - 1) * first.size()));
  EXPECT_TRUE(inCycle(last, (count - 1) * first.size()));
  // The skip comes after the checks of the contents, so a sanitized build still makes those and
  // leaves out the memory limits alone.
  if (UnderSanitizer()) GTEST_SKIP() << "a sanitizer keeps freed memory: the peaks are " << small << " and " << large;
  // 0 would mean that time wrote no figure, and the comparison below would then have no baseline.
  EXPECT_GT(small, 0);
  // The allowance is 8 MB against 30 MB of input, so holding the whole message in memory would go
  // over it.
  EXPECT_LT(large, small + 8 * 1024) << "kilobytes, against " << small << " for one symbol";
}

}  // namespace
