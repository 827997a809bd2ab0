// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// --batch: many symbols from one input, on a pool of threads.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "output_pattern.h"
#include "progress.h"
#include "read_input.h"
#include "support/c_api_options.h"
#include "support/decode.h"
#include "support/sanitizer.h"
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

// The third argument names the file given to the tool as its standard input. With the default,
// /dev/null, a tool that reads it meets the end of input at once and doesn't wait for a keyboard.
Outcome RunTool(const TempDir& dir, std::vector<std::string> args, const std::string& input = "/dev/null") {
  return pdf417::testing::RunToolProcess(dir, std::move(args), input);
}

std::optional<Bytes> Decode(const std::string& path) { return pdf417::testing::DecodeBmpFile(path); }

Bytes ToBytes(const std::string& text) { return {text.begin(), text.end()}; }

// Gives one folder's files by bare name, without going into subfolders. The map sorts by name, so
// two folders compare equal whatever order the directory lists its entries in, and although their
// own paths differ.
std::map<std::string, Bytes> FilesIn(const std::string& folder) {
  std::map<std::string, Bytes> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    files[entry.path().filename().string()] = ReadFileBytes(entry.path().string());
  }
  return files;
}

// A few thousand lines, some of which cannot be encoded: one thread and
// eight give the same files, the same report in line order, the same status.
TEST(Batch, OneThreadAndEightGiveTheSameFiles) {
  TempDir dir;
  std::string input;
  std::vector<std::size_t> failing;
  constexpr std::size_t kLines = 3000;
  for (std::size_t n = 1; n <= kLines; ++n) {
    if (n % 700 == 0) {
      failing.push_back(n);  // empty
    } else if (n % 1100 == 0) {
      input += std::string(3000, 'L');  // longer than any symbol holds
      failing.push_back(n);
    } else {
      input += "label " + std::to_string(n * 7919) + (n % 3 == 0 ? "\r" : "");
    }
    input += "\n";
  }
  std::sort(failing.begin(), failing.end());
  WriteFileBytes(dir.File("lines.txt"), ToBytes(input));
  std::map<std::string, Bytes> files[2];
  std::string reports[2];
  for (int run = 0; run < 2; ++run) {
    const std::string folder = dir.File(run == 0 ? "one" : "eight");
    fs::create_directory(folder);
    // The two runs differ in their folder and in -j alone, so a difference in files or report
    // comes from the number of threads. The five-digit padding has to match the "%05zu" that
    // builds the names to decode below.
    const Outcome outcome = RunTool(dir, {"--batch", dir.File("lines.txt"), "-o", folder + "/{n:05}.bmp", "-j",
                                          run == 0 ? "1" : "8", "--module-width", "2"});
    // Lines that fail don't stop the batch: the other symbols are written and the status is still
    // 2.
    EXPECT_EQ(outcome.status, 2) << outcome.err;
    files[run] = FilesIn(folder);
    reports[run] = outcome.err;
  }
  EXPECT_EQ(files[0].size(), kLines - failing.size());
  // EXPECT_EQ would print both maps when they differ, thousands of pictures byte by byte, so the
  // comparison is made first and just its result is tested.
  EXPECT_TRUE(files[0] == files[1]) << "the files differ between -j 1 and -j 8";
  EXPECT_EQ(reports[0], reports[1]);

  std::istringstream report(reports[0]);
  std::vector<std::size_t> reported;
  std::string line, summary;
  while (std::getline(report, line)) {
    // The prefix is 13 characters long, so substr(13) starts at the line number, and stoul stops
    // at the first character that isn't a digit. Lines without the prefix overwrite each other in
    // `summary`, which leaves the last one.
    if (line.starts_with("pdf417: line ")) {
      reported.push_back(std::stoul(line.substr(13)));
    } else {
      summary = line;
    }
  }
  EXPECT_EQ(reported, failing);
  EXPECT_NE(summary.find(std::to_string(kLines - failing.size()) + " symbols written, " +
                         std::to_string(failing.size()) + " failed (the first at line 700)"),
            std::string::npos)
      << summary;
  for (std::size_t n : {1, 2, 3, 999, 2999}) {
    char name[32];
    std::snprintf(name, sizeof name, "/%05zu.bmp", n);
    EXPECT_EQ(Decode(dir.File("eight") + name), ToBytes("label " + std::to_string(n * 7919))) << name;
  }
}

// The peak memory of a batch does not grow with its number of lines: ten
// times as many lines take no more than a little noise more.
TEST(Batch, MemoryDoesNotGrowWithTheLines) {
  TempDir dir;
  long peak[2] = {0, 0};
  const std::size_t counts[2] = {2000, 20000};
  for (int run = 0; run < 2; ++run) {
    std::string input;
    for (std::size_t n = 0; n < counts[run]; ++n) input += "memory " + std::to_string(n) + "\n";
    WriteFileBytes(dir.File("lines.txt"), ToBytes(input));
    const std::string folder = dir.File("out" + std::to_string(run));
    fs::create_directory(folder);
    // A sanitized build keeps freed memory in quarantine, which would grow
    // with the lines; it is turned off, and other builds ignore the setting.
    const std::string command = "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=0:"
                                "thread_local_quarantine_size_kb=0 /usr/bin/time -f %M -o '" +
                                dir.File("peak.txt") + "' '" + PDF417_TOOL_PATH +
                                "' --batch '" + dir.File("lines.txt") + "' -o '" + folder + "/{n}.png' -j 4 -q";
    // time's %M writes the peak resident size in kilobytes to peak.txt. The tool's own -o comes
    // after its path, so the two -o options don't mix. A status other than 0 ends the test before
    // a stale or missing peak.txt is read.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    peak[run] = std::stol(Text(dir.File("peak.txt")));
    // Low memory counts for nothing if lines were dropped, so the number of files has to match
    // too.
    EXPECT_EQ(static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator())),
              counts[run]);
  }
  // The second run has 18,000 more lines. An allowance of 4096 KB is about 233 bytes for each of
  // them, so keeping even short records or results in memory to the end would show.
  EXPECT_LT(peak[1], peak[0] + 4096) << "kilobytes at its peak: " << peak[0] << " for " << counts[0]
                                     << " lines, " << peak[1] << " for " << counts[1];
}

// Large pictures wait for each other's pixels: eight threads drawing pictures
// of 64 megapixels, any one of which takes max-pixels, hold little more than
// one at a time (a BMP of 8 MB, a PNG of its rows and their deflated copy),
// where each thread's own picture came to 100 and 240 MB.
TEST(Batch, LargePicturesInFlightHoldNoMoreThanMaxPixels) {
  if (pdf417::testing::UnderSanitizer()) GTEST_SKIP() << "a sanitizer keeps freed memory for itself";
  TempDir dir;
  std::string input;
  for (int n = 1; n <= 16; ++n) input += "large " + std::to_string(n) + "\n";
  WriteFileBytes(dir.File("lines.txt"), ToBytes(input));
  for (const auto& [format, mostKilobytes] : {std::pair{"bmp", 64000L}, std::pair{"png", 160000L}}) {
    const std::string command = "/usr/bin/time -f %M -o '" + dir.File("peak.txt") + "' '" + PDF417_TOOL_PATH +
                                "' --batch '" + dir.File("lines.txt") + "' -o '" + dir.File("{n}.") + format +
                                "' -j 8 -q --size 8000x8000 --max-pixels 70000000";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_LT(std::stol(Text(dir.File("peak.txt"))), mostKilobytes) << format << ": kilobytes at the peak";
    EXPECT_TRUE(fs::exists(dir.File("16.") + format)) << format;
  }
  EXPECT_EQ(Decode(dir.File("16.bmp")), ToBytes("large 16"));
}

// --micro in a batch: no reader reads MicroPDF417, so each line's file is
// held to the library's own BMP of that line at the same options; a line
// longer than the largest MicroPDF417 symbol holds fails alone.
TEST(Batch, MicroSymbolsAreEachLinesSymbol) {
  TempDir dir;
  const std::vector<std::string> lines = {"ABC-123", "0123456789012345678901234567890123456789",
                                          std::string(400, 'x'), "micro \x01\xff bytes", "x"};
  std::string input;
  for (const std::string& line : lines) input += line + "\n";
  WriteFileBytes(dir.File("lines.txt"), ToBytes(input));
  const pdf417::testing::Settings settings = {{"micro", "true"}, {"columns", "3"}, {"module-width", "2"},
                                              {"row-height", "4"}};
  std::vector<std::string> args = {"--batch", dir.File("lines.txt"), "-o", dir.File("{n}.bmp"), "-j", "2"};
  for (const auto& [name, value] : settings) {
    args.push_back("--" + name);
    if (value != "true") args.push_back(value);
  }
  const Outcome run = RunTool(dir, args);
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_NE(run.err.find("line 3: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("4 symbols written, 1 failed"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(dir.File("3.bmp")));
  const pdf417::testing::OptionsPtr options = pdf417::testing::MakeOptions(settings);
  for (std::size_t n = 1; n <= lines.size(); ++n) {
    if (n == 3) continue;
    pdf417_symbol* raw = nullptr;
    ASSERT_EQ(pdf417_encode(options.get(), lines[n - 1].data(), lines[n - 1].size(), &raw), PDF417_OK)
        << n << ": " << pdf417_last_error();
    const pdf417::testing::SymbolPtr symbol(raw);
    const Bytes expected = pdf417::testing::PictureBytes(symbol.get(), "bmp");
    EXPECT_TRUE(ReadFileBytes(dir.File(std::to_string(n) + ".bmp")) == expected) << "line " << n;
  }
}

// NUL-separated records carry every other byte value, newlines included.
TEST(Batch, NulSeparatedRecordsCarryAnyBytes) {
  TempDir dir;
  Bytes input;
  std::vector<Bytes> records;
  // The 128 odd values keep zero, the separator, out of both ends of a record: the first is 01 0A
  // 0D FF. At value 243 the last byte is 256 - 243 = 13, a CR, which has to survive here although
  // a batch of lines drops it before the newline.
  for (int value = 1; value < 256; value += 2) {
    Bytes record{static_cast<std::uint8_t>(value), '\n', '\r', static_cast<std::uint8_t>(256 - value)};
    records.push_back(record);
    input.insert(input.end(), record.begin(), record.end());
    if (value < 255) input.push_back(0);  // the last record ends the input without a separator
  }
  WriteFileBytes(dir.File("records.bin"), input);
  const Outcome run = RunTool(dir, {"--batch", "-", "--batch-nul", "-o", dir.File("r{n}.bmp"), "--module-width", "2"},
                              dir.File("records.bin"));
  ASSERT_EQ(run.status, 0) << run.err;
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(Decode(dir.File("r" + std::to_string(i + 1) + ".bmp")), records[i]) << "record " << i + 1;
  }
  // There are 128 records, so r129.bmp would mean that the end of the input was taken for one
  // more, empty record.
  EXPECT_FALSE(fs::exists(dir.File("r" + std::to_string(records.size() + 1) + ".bmp")));
}

// {line} names each file after its message, safely.
TEST(Batch, LinePlaceholderNamesFilesSafely) {
  TempDir dir;
  // Bytes are replaced one by one, so the two UTF-8 bytes of the umlaut become two underscores. In
  // "../up" the leading dot gets an underscore before it and the slash becomes one, which gives
  // "_.._up" and keeps the file in its folder.
  WriteFileBytes(dir.File("lines.txt"), ToBytes("Hello world\n../up\n.hidden\nK\xc3\xa4se\n"));
  const Outcome run = RunTool(dir, {"--batch", dir.File("lines.txt"), "-o", dir.File("{n}-{line}.bmp"), "-q"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "") << "--quiet";
  for (const char* name : {"1-Hello_world.bmp", "2-_.._up.bmp", "3-_.hidden.bmp", "4-K__se.bmp"}) {
    EXPECT_TRUE(fs::exists(dir.File(name))) << name;
  }
  // The replacements touch the file name alone; the symbol still holds the line as it was.
  EXPECT_EQ(Decode(dir.File("2-_.._up.bmp")), ToBytes("../up"));
}

// Two lines never share a file: the first line with a name keeps it, a later
// one is refused with both line numbers and exit status 3, whatever the
// threads; the summary counts the files there. A line "-" is a file too.
TEST(Batch, LinesWithOneNameAreRefusedAfterTheFirst) {
  TempDir dir;
  const std::string longA = std::string(64, 'z') + "a", longB = std::string(64, 'z') + "b";
  WriteFileBytes(dir.File("lines.txt"), ToBytes("a b\na?b\n-\n" + longA + "\nx\r\nx\n" + longB + "\nok\n"));
  for (const char* jobs : {"1", "4"}) {
    fs::create_directories(dir.File(jobs));
    const Outcome run = RunTool(dir, {"--batch", dir.File("lines.txt"), "-o", dir.File(jobs) + "/{line}", "-j", jobs});
    EXPECT_EQ(run.status, 3) << jobs << ": " << run.err;
    for (const char* refused : {"line 2: not written: its file ", "is line 1's", "line 6: not written", "is line 5's",
                                "line 7: not written", "is line 4's", "5 symbols written, 3 failed (the first at line 2)"}) {
      EXPECT_NE(run.err.find(refused), std::string::npos) << jobs << ": '" << refused << "' not in: " << run.err;
    }
    EXPECT_EQ(Decode(dir.File(jobs) + "/a_b"), ToBytes("a b")) << jobs;
    EXPECT_EQ(Decode(dir.File(jobs) + "/-"), ToBytes("-")) << jobs;
    EXPECT_EQ(Decode(dir.File(jobs) + "/x"), ToBytes("x")) << jobs;
    EXPECT_EQ(Decode(dir.File(jobs) + "/" + std::string(64, 'z')), ToBytes(longA)) << jobs;
    EXPECT_EQ(FilesIn(dir.File(jobs)).size(), 5u) << jobs;
    EXPECT_EQ(run.out, "") << "nothing went to standard output";
  }
}

// Runs a bash command line in `dir`, where "pdf417" is the tool itself (so
// that $! is its process); its status and what it wrote to standard error.
Outcome RunShell(const TempDir& dir, const std::string& command) {
  const std::string script = dir.File("run.sh");
  fs::create_directories(dir.File("bin"));
  fs::remove(dir.File("bin/pdf417"));
  fs::create_symlink(PDF417_TOOL_PATH, dir.File("bin/pdf417"));
  std::ofstream(script) << "cd '" << dir.path() << "' || exit 99\nPATH=\"$PWD/bin:$PATH\"\n" << command << "\n";
  Outcome outcome;
  const int status = std::system(("/bin/bash '" + script + "' 2> '" + dir.File("stderr.txt") + "'").c_str());
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.err = Text(dir.File("stderr.txt"));
  return outcome;
}

// SIGTERM, SIGINT or SIGHUP in the middle of a batch: the files begun are
// finished, no temporary is left, the tool says after which line it stopped
// and exits with 128 + the signal. From a pipe that has no more to give yet,
// the tool does not wait for it.
TEST(Batch, ASignalFinishesTheFilesBegunAndLeavesNoTemporary) {
  TempDir dir;
  std::string lines;
  for (int i = 1; i <= 100000; ++i) lines += "line " + std::to_string(i) + "\n";
  WriteFileBytes(dir.File("lines.txt"), ToBytes(lines));
  struct Case {
    const char* name;
    const char* signal;
    int number;
    std::string run;  // a batch into o/, started in the background
  };
  const Case cases[] = {
      {"SIGTERM at -j 8", "TERM", 15, "pdf417 --batch lines.txt -o 'o/{n}.png' -j 8"},
      {"SIGHUP at -j 1", "HUP", 1, "pdf417 --batch - -o 'o/{n}.png' -j 1 < lines.txt"},
      {"SIGINT while a pipe waits", "INT", 2, "pdf417 --batch - -o 'o/{n}.png' < <(head -n 30 lines.txt; exec sleep 5)"},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir.File("o"));
    fs::create_directories(dir.File("o"));
    const Outcome run = RunShell(dir, c.run + " & tool=$!; sleep 0.5; kill -" + c.signal + " $tool; wait $tool");
    EXPECT_EQ(run.status, 128 + c.number) << c.name << ": " << run.err;
    const std::string said = "pdf417: stopped by SIG" + std::string(c.signal) + " after line ";
    const std::size_t at = run.err.find(said);
    ASSERT_NE(at, std::string::npos) << c.name << ": " << run.err;
    const std::size_t last = std::stoul(run.err.substr(at + said.size()));
    EXPECT_NE(run.err.find(std::to_string(last) + " symbols written"), std::string::npos) << c.name << ": " << run.err;
    EXPECT_GT(last, 0u) << c.name;
    EXPECT_LT(last, 100000u) << c.name << ": the batch ended before the signal";
    // Every line up to the last told has its whole file, and nothing else is there.
    const auto files = FilesIn(dir.File("o"));
    EXPECT_EQ(files.size(), last) << c.name;
    for (const auto& [name, bytes] : files) {
      const std::size_t number = std::strtoul(name.c_str(), nullptr, 10);
      EXPECT_TRUE(number >= 1 && number <= last && name == std::to_string(number) + ".png") << c.name << ": " << name;
      const std::string text(bytes.begin(), bytes.end());
      EXPECT_TRUE(text.starts_with("\x89PNG") && text.ends_with(std::string("IEND\xae\x42\x60\x82", 8)))
          << c.name << ": " << name << " is not whole";
    }
  }
}

// Each symbol of a batch is verified, and --info=json gives one object a
// line, in the input's order.
TEST(Batch, VerifyAndInfoCoverEverySymbol) {
  TempDir dir;
  WriteFileBytes(dir.File("lines.txt"), ToBytes("one\ntwo\nthree\n"));
  const Outcome good = RunTool(dir, {"--batch", dir.File("lines.txt"), "-o", dir.File("g{n}.png"), "--verify",
                                     "--info=json", "-j", "3", "-x", "0.07"});
  ASSERT_EQ(good.status, 0) << good.err;
  // Whole pixels move the X dimension asked for alike for every line: told once.
  const std::string warning = "warning: the X dimension";
  const std::size_t first = good.err.find(warning);
  EXPECT_NE(first, std::string::npos) << good.err;
  EXPECT_EQ(good.err.find(warning, first + 1), std::string::npos) << good.err;
  std::istringstream objects(good.out);
  std::string object;
  for (int n = 1; n <= 3; ++n) {
    ASSERT_TRUE(std::getline(objects, object));
    EXPECT_TRUE(object.starts_with("{\"line\":" + std::to_string(n) + ",")) << object;
  }
  const Outcome bad = RunTool(dir, {"--batch", dir.File("lines.txt"), "-o", dir.File("b{n}.png"), "--verify",
                                    "--bar-color", "#FFFFFF"});
  EXPECT_EQ(bad.status, 4);
  for (int n = 1; n <= 3; ++n) {
    EXPECT_NE(bad.err.find("line " + std::to_string(n) + ": verification failed"), std::string::npos) << bad.err;
  }
}

// A progress bar on a terminal; none through a pipe or with --quiet.
TEST(Batch, ProgressBarOnlyOnATerminal) {
  TempDir dir;
  std::string input;
  for (int n = 0; n < 400; ++n) input += "progress " + std::to_string(n) + "\n";
  WriteFileBytes(dir.File("lines.txt"), ToBytes(input));
  const std::string command = std::string("'") + PDF417_TOOL_PATH + "' --batch '" + dir.File("lines.txt") +
                              "' -o '" + dir.File("{n}.png") + "' -j 2";
  // script(1) gives the tool a pseudo-terminal as its standard streams.
  const std::string terminal = "script -qec \"" + command + "\" /dev/null > '" + dir.File("terminal.txt") +
                               "' 2>&1 < /dev/null";
  ASSERT_EQ(std::system(terminal.c_str()), 0);
  const std::string shown = Text(dir.File("terminal.txt"));
  EXPECT_NE(shown.find('\r'), std::string::npos) << shown;
  EXPECT_NE(shown.find("symbols"), std::string::npos) << shown;
  EXPECT_NE(shown.find("/s"), std::string::npos) << "no rate: " << shown;
  EXPECT_NE(shown.find("400 symbols written"), std::string::npos) << shown;

  // The terminal run has left files of the same names, so this run also has to replace them
  // without a complaint.
  const Outcome piped = RunTool(dir, {"--batch", dir.File("lines.txt"), "-o", dir.File("{n}.png")});
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.err, "pdf417: 400 symbols written\n");
  const Outcome quiet = RunTool(dir, {"--batch", dir.File("lines.txt"), "-o", dir.File("{n}.png"), "--quiet"});
  EXPECT_EQ(quiet.err, "");
}

TEST(OutputPattern, ExpandsEachPlaceholder) {
  struct Case {
    const char* name;
    const char* pattern;
    std::size_t number;
    std::string message;
    std::string expected;
  };
  const Case cases[] = {
      {"number", "label-{n}.png", 42, "m", "label-42.png"},
      {"zero-padded", "out/{n:06}.png", 42, "m", "out/000042.png"},
      {"wider than the padding", "{n:02}.png", 12345, "m", "12345.png"},
      {"line", "{line}.svg", 1, "Hello, world", "Hello__world.svg"},
      {"line with a slash", "{line}", 1, "a/b", "a_b"},
      {"line with a leading dot", "{line}", 1, "..", "_.."},
      {"empty line", "x{line}", 1, "", "x_"},
      {"line cut to 64 bytes", "{line}", 1, std::string(100, 'z'), std::string(64, 'z')},
      {"high bytes", "{line}", 1, "\xff\x80", "__"},
      {"braces", "{{{n}}}", 7, "m", "{7}"},
      {"both", "{n:03}-{line}.png", 5, "ok", "005-ok.png"},
      {"line that is a dash", "{line}", 1, "-", "./-"},
      {"dash before a placeholder", "-{line}", 1, "", "-_"},
  };
  for (const Case& c : cases) {
    pdf417::tool::OutputPattern pattern;
    ASSERT_EQ(pattern.Parse(c.pattern), "") << c.name;
    const Bytes message(c.message.begin(), c.message.end());
    EXPECT_EQ(pattern.Expand(c.number, message), c.expected) << c.name;
  }
}

// A width is a zero and a digit from 1 up, as in {n:06}. {n:6} lacks the zero, {n:0} the width,
// and {n:0123} has too many digits. A single brace is refused on either side.
TEST(OutputPattern, RefusesWhatItCannotExpand) {
  for (const char* bad : {"{x}.png", "{n", "n}", "{n:6}", "{n:0}", "{n:0123}", "{}"}) {
    pdf417::tool::OutputPattern pattern;
    EXPECT_NE(pattern.Parse(bad), "") << bad;
  }
}

TEST(RecordReader, SplitsAtTheSeparatorAndBoundsEachRecord) {
  const std::string longLine(pdf417::tool::kLargestMessage + 5, 'x');
  std::istringstream in("a\r\nb\n\n" + longLine + "\nlast");
  pdf417::tool::RecordReader reader(in, '\n');
  struct Expected {
    std::string bytes;
    bool tooLong;
  };
  // The record that is too long keeps its first kLargestMessage bytes and loses the other five.
  // The reader still finds the newline after them, so "last" comes out whole, and it counts as a
  // record without a separator of its own.
  const Expected expected[] = {{"a", false}, {"b", false}, {"", false},
                               {longLine.substr(0, pdf417::tool::kLargestMessage), true}, {"last", false}};
  // One record serves for all calls, so Next has to clear what the previous call left: "last" must
  // not keep the tooLong flag of the record before it.
  pdf417::tool::Record record;
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    ASSERT_TRUE(reader.Next(record)) << i;
    EXPECT_EQ(record.number, i + 1);
    EXPECT_EQ(std::string(record.bytes.begin(), record.bytes.end()), expected[i].bytes) << i;
    EXPECT_EQ(record.tooLong, expected[i].tooLong) << i;
  }
  // Next returns false both at the end and on a read error; failed() tells which it was.
  EXPECT_FALSE(reader.Next(record));
  EXPECT_FALSE(reader.failed());
}

TEST(ReadMessage, StopsOneBytePastTheLargest) {
  for (std::size_t size : {pdf417::tool::kLargestMessage, pdf417::tool::kLargestMessage + 1}) {
    // The larger stream runs 1000 bytes past the byte that proves it too long. Those must stay out
    // of the message, whose size ends at kLargestMessage + 1.
    std::istringstream in(std::string(size + 1000 * (size > pdf417::tool::kLargestMessage), '5'));
    std::vector<std::uint8_t> message;
    const auto status = pdf417::tool::ReadMessage(in, message);
    EXPECT_EQ(status, size > pdf417::tool::kLargestMessage ? pdf417::tool::ReadStatus::kTooLong
                                                           : pdf417::tool::ReadStatus::kOk);
    EXPECT_EQ(message.size(), std::min(size, pdf417::tool::kLargestMessage + 1));
  }
}

TEST(ProgressBar, LineFitsTheTerminal) {
  struct Case {
    const char* name;
    double fraction;
    int columns;
    std::vector<std::string> shows;
  };
  const Case cases[] = {
      {"a file, half done", 0.5, 80, {" 50%", "[####", "....]", "500 symbols", "100/s", "0:05 left"}},
      {"a pipe: no bar", -1, 80, {"500 symbols", "100/s"}},
      {"narrow terminal", 0.5, 30, {"500 symbols"}},
  };
  for (const Case& c : cases) {
    // 500 symbols in 5 seconds are 100/s, and at fraction 0.5 the other half takes 5 seconds more,
    // "0:05 left". A negative fraction means that the total isn't known: no bar and no time left.
    const std::string line = pdf417::tool::ProgressBar::Line(500, 0, c.fraction, 5.0, c.columns);
    // Strictly less: a line that filled the last column could wrap, and a carriage return would
    // then no longer reach its start.
    EXPECT_LT(line.size(), static_cast<std::size_t>(c.columns)) << c.name << ": " << line;
    for (const std::string& words : c.shows) {
      EXPECT_NE(line.find(words), std::string::npos) << c.name << ": '" << words << "' not in " << line;
    }
    if (c.fraction < 0) {
      EXPECT_EQ(line.find('['), std::string::npos) << c.name;
    }
  }
}

}  // namespace
