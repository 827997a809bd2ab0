// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// A Windows DLL under Wine, the 32-bit or the 64-bit one: its export table,
// its pictures against the native build's, the clipboard and the colours that
// all its processes share. Every Wine test of one DLL runs in one private
// prefix whose server ctest starts and ends (--start-wine, --stop-wine); they
// hold one lock, since the clipboard and the shared colours belong to that
// server.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "api/settings.h"
#include "output/output_records.h"
#include "base/little_endian.h"
#include "platform/platform.h"
#include "support/decode.h"
#include "wine_support.h"

namespace {

using namespace pdf417::wine;
using pdf417::testing::ReadFileBytes;
using pdf417::testing::TempDir;
using pdf417::testing::WriteFileBytes;

// Runs the legacy host on the DLL with these steps.
HostRun RunHost(const std::vector<std::string>& steps) {
  // The host loads the DLL from its first argument and carries out the rest in order, so the path
  // must come ahead of every step. WindowsPath turns it into the Z: form, since LoadLibraryA
  // inside Wine reads it.
  std::vector<std::string> arguments{WindowsPath(PDF417_DLL)};
  arguments.insert(arguments.end(), steps.begin(), steps.end());
  // The returned map keeps only the last line of each first word. A test whose step prints several
  // lines with one key, such as exports or pops, has to parse run.result.output itself.
  return RunWindowsProgram(PDF417_WINE_HOST, arguments);
}


// The settings of one picture, as both builds are given them.
struct Settings {
  // These values must stay what PDF417SetDefault sets in the DLL. Some tests draw after that call
  // alone, or never call PDF417SetInfo1, and still compare with a native picture made from this
  // struct.
  int ec = 2;
  double xDimension = 0.07, ratio = 3.0;
  int compact = 0;
  int minimumRows = 10, columns = 2, orientation = 0, frame = 0;
  int width = 500, height = 300;
  int back[3] = {255, 255, 255};
  int bar[3] = {0, 0, 0};
  std::string message = "12";
};

// Builds the value of a step for the host, which splits it at commas and exits with 2 unless the
// count of fields is exact. A value must therefore hold no comma. An empty first value loses its
// separator too: "" and "a" join to "a", not ",a".
std::string Join(std::initializer_list<std::string> values) {
  std::string joined;
  for (const std::string& value : values) joined += (joined.empty() ? "" : ",") + value;
  return joined;
}

// Seventeen significant digits are enough for a finite double to survive the trip through text, so
// the host computes with the same bits as the native side. 0.07 goes out as 0.070000000000000007.
// The longest such text has 24 characters, so 40 bytes hold it.
std::string Number(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// The configuration calls for the host, with or without PDF417SetDefault first.
std::vector<std::string> ConfigureSteps(const Settings& s, bool setDefault = true, bool colors = true) {
  std::vector<std::string> steps;
  // Must stay first, because PDF417SetDefault would overwrite whatever the later steps set.
  if (setDefault) steps.push_back("default");
  steps.push_back("info1=" + Join({std::to_string(s.ec), Number(s.xDimension), Number(s.ratio),
                                   std::to_string(s.compact)}));
  steps.push_back("info2=" + Join({std::to_string(s.minimumRows), std::to_string(s.columns),
                                   std::to_string(s.orientation), std::to_string(s.frame)}));
  steps.push_back("size=" + Join({std::to_string(s.width), std::to_string(s.height)}));
  // Without these two steps the host draws in whatever colours the DLL's shared section holds at
  // that moment, which is how a child process shows the colours its parent set.
  if (colors) {
    steps.push_back("back=" + Join({std::to_string(s.back[0]), std::to_string(s.back[1]), std::to_string(s.back[2])}));
    steps.push_back("bar=" + Join({std::to_string(s.bar[0]), std::to_string(s.bar[1]), std::to_string(s.bar[2])}));
  }
  // Hex carries control bytes, spaces and quotes unharmed through the command line: the message
  // "12" travels as 3132. The host decodes two digits at a time.
  steps.push_back("msghex=" + Hex(s.message));
  return steps;
}

// The native build's picture of the same settings: the same calls on the
// native platform layer, with the colours handed in rather than shared.
std::unique_ptr<pdf417::SymbolRecords> NativeRecords(const Settings& s) {
  // The calls follow the order of ConfigureSteps, default first and the settings over it. A new
  // setting has to be added in both functions, or the two builds draw different symbols.
  auto records = std::make_unique<pdf417::SymbolRecords>();
  // SetDefault wants colours to reset as well. They are dropped here because the save functions
  // below get theirs from NativeColors.
  pdf417::Colors unused;
  pdf417::SetDefault(records->settings, records->codewords, unused);
  // The same narrowing to eight bits as the host applies to its fourth info1 field, so both builds
  // see one value even for a number beyond 255.
  pdf417::SetInfo1(records->settings, s.ec, s.xDimension, s.ratio, static_cast<std::uint8_t>(s.compact));
  pdf417::SetInfo2(records->settings, s.minimumRows, s.columns, s.orientation, s.frame);
  pdf417::SetSize(records->settings, s.width, s.height);
  pdf417::SetMessage(records->settings, s.message.c_str());
  return records;
}

// The raw components pass through ValidatedColor on the way, so rows with values such as 300 or -5
// test its rules against those of the DLL's colour calls. The background comes first, then the
// bars.
pdf417::Colors NativeColors(const Settings& s) {
  return {pdf417::ValidatedColor(s.back[0], s.back[1], s.back[2]), pdf417::ValidatedColor(s.bar[0], s.bar[1], s.bar[2])};
}

// Each call builds fresh records, so nothing carries over from an earlier picture. The result
// becomes the expectation for the DLL: true stands for "1", false for "0".
bool NativeBmp(const Settings& s, const std::string& path) {
  return pdf417::SaveAsBmp(*NativeRecords(s), NativeColors(s), pdf417::platform::ScreenResolution(), path.c_str());
}

bool NativeWmf(const Settings& s, const std::string& path) {
  return pdf417::SaveAsWmf(*NativeRecords(s), NativeColors(s), pdf417::platform::ScreenResolution(), path.c_str());
}

// Put in place before a save that may fail. It is neither a BMP nor a metafile, so finding it
// unchanged afterwards shows that the failed call left the file alone.
const Bytes kOldFile{'o', 'l', 'd'};

// ---------------------------------------------------------------------------
// The export table, seen by a host and in the file.

struct ExportFact {
  const char* name;
  int ordinal;
  unsigned argumentBytes;  // what stdcall removes from the stack
};
// The byte counts follow from 32-bit stdcall, where an int or a pointer takes 4 bytes and a double
// 8. PDF417SetInfo1 has an int, two doubles and a byte that still fills a 4-byte slot: 4 + 8 + 8 +
// 4 = 24.
constexpr ExportFact kExportTable[] = {
    {"PDF417CopyToClipboard", 1, 0}, {"PDF417SaveAsWMF", 2, 4},     {"PDF417SaveAsBMP", 3, 4},
    {"PDF417SetInfo1", 4, 24},       {"PDF417SetInfo2", 5, 16},     {"PDF417SetBackColor", 6, 12},
    {"PDF417SetBarColor", 7, 12},    {"PDF417SetDefault", 8, 0},    {"PDF417SetMessage", 9, 4},
    {"PDF417SetSize", 10, 8},
};

TEST(WineHost, ResolvesEveryExportByNameAndByOrdinalToTheSameAddress) {
  const HostRun run = RunHost({"exports"});
  EXPECT_HOST_RAN(run);
  std::map<std::string, std::string> seen;
  std::istringstream in(run.result.output);
  // Reads word by word and skips whatever is not an export line, since the output also holds
  // anything Wine itself wrote to standard output or error.
  for (std::string word, name, ordinal, byName, byOrdinal; in >> word;) {
    if (word != "export") continue;
    in >> name >> ordinal >> byName >> byOrdinal;
    // The test for a nonzero address matters: if both lookups failed, two equal null pointers
    // would otherwise pass as the same address.
    seen[name + " " + ordinal] = byName == byOrdinal && std::strtoul(byName.c_str(), nullptr, 16) != 0
                                     ? "same"
                                     : byName + " by name, " + byOrdinal + " by ordinal";
  }
  // A name the host never printed yields an empty string from the map, which differs from "same"
  // and fails the check.
  for (const ExportFact& e : kExportTable) {
    EXPECT_EQ(seen[std::string(e.name) + " " + std::to_string(e.ordinal)], "same") << e.name;
  }
}

TEST(WineHost, EveryExportRemovesItsOwnArgumentsFromTheStack) {
#ifdef PDF417_WINE_64
  // The 64-bit host has no way to measure this and would exit with 2 at the pops step.
  GTEST_SKIP() << "x64 has one calling convention";
#endif
  const HostRun run = RunHost({"pops"});
  EXPECT_HOST_RAN(run);
  std::map<std::string, std::string> popped;
  std::istringstream in(run.result.output);
  for (std::string word, name, bytes; in >> word;) {
    if (word == "pops" && in >> name >> bytes) popped[name] = bytes;
  }
  for (const ExportFact& e : kExportTable) {
    // This also covers PDF417CopyToClipboard, which the host leaves out of its pops lines, so that
    // popped has no entry for it.
    if (e.argumentBytes == 0) continue;  // nothing to tell stdcall from cdecl
    EXPECT_EQ(popped[e.name], std::to_string(e.argumentBytes)) << e.name;
  }
}

TEST(WineHost, AHostLinkedAgainstTheImportLibraryDrawsTheSameSymbol) {
  TempDir dir;
  Settings s;
  // From here to the size, the values repeat the calls fixed in import_host.c: PDF417SetInfo2(4,
  // 3, 0, 2) and PDF417SetSize(400, 200). Change both together. That host never calls
  // PDF417SetInfo1, so the remaining fields rely on the library's defaults.
  s.minimumRows = 4;
  s.columns = 3;
  s.frame = 2;
  s.width = 400;
  s.height = 200;
  s.message = "import";
  ASSERT_TRUE(NativeBmp(s, dir.File("native.bmp")));
  // Started through RunProgram because this host takes an output path and a message instead of a
  // DLL and steps. It therefore goes without the retries that RunWindowsProgram makes when Wine
  // fails to start a program.
  const Result run = RunProgram({PDF417_WINE, PDF417_IMPORT_HOST, WindowsPath(dir.File("dll.bmp")), s.message});
  EXPECT_NE(run.output.find("bmp 1"), std::string::npos) << run.output;
  EXPECT_EQ(Difference(ReadFileBytes(dir.File("dll.bmp")), ReadFileBytes(dir.File("native.bmp"))), "same");
}


// The C API as the header declares it: every name after PDF417_API.
std::set<std::string> DeclaredCApi() {
  std::ifstream header(PDF417_SOURCE_DIR "/include/pdf417/pdf417.h");
  std::set<std::string> names;
  for (std::string line; std::getline(header, line);) {
    // A declaration counts only if its line begins with the macro and also holds the name and the
    // opening parenthesis. One wrapped before the parenthesis would be passed over.
    if (line.rfind("PDF417_API ", 0) != 0) continue;
    const std::size_t open = line.find('(');
    if (open == std::string::npos) continue;
    // Searches backwards from the parenthesis, so that a return type which itself begins with
    // pdf417_ is not taken for the function's name.
    const std::size_t start = line.rfind("pdf417_", open);
    if (start != std::string::npos) names.insert(line.substr(start, open - start));
  }
  return names;
}

// The names the .def file lists, which MSVC hosts make their import library from.
std::set<std::string> DefNames() {
  std::ifstream def(PDF417_SOURCE_DIR "/src/api/pdf417.def");
  std::set<std::string> names;
  bool exports = false;
  for (std::string line; std::getline(def, line);) {
    std::istringstream words(line);
    std::string name;
    // Blank lines and comments, which start with a semicolon, carry no name.
    if (!(words >> name) || name[0] == ';') continue;
    // Words ahead of the EXPORTS line, such as a LIBRARY statement, are ignored. After it the
    // first word of each line is the name, cut at an @ if an ordinal or a stack size is attached;
    // without one, find gives npos and the whole word stays.
    if (name == "EXPORTS") exports = true;
    else if (exports) names.insert(name.substr(0, name.find('@')));
  }
  return names;
}

TEST(DllFile, ExportsTheTenAtTheirOrdinalsAndTheWholeCApiByName) {
  const std::string dump = Objdump("-p");
  const std::size_t table = dump.find("[Ordinal/Name Pointer] Table");
  const std::size_t base = dump.find("Ordinal Base");
  // The offsets found above feed substr and find_first_of next, and substr throws for npos, so a
  // dump without these titles has to end the test here.
  ASSERT_NE(table, std::string::npos) << dump;
  ASSERT_NE(base, std::string::npos) << dump;
  const int ordinalBase = std::atoi(dump.c_str() + dump.find_first_of("0123456789", base));

  std::map<std::string, int> exported;
  std::istringstream in(dump.substr(table));
  std::string line;
  std::getline(in, line);
  // The table ends at the first line without a bracket.
  while (std::getline(in, line) && line.find('[') != std::string::npos) {
    const std::size_t close = line.find(']');
    // The number in brackets counts from the ordinal base, so the base is added back: 2 in the
    // brackets with a base of 1 is ordinal 3, PDF417SaveAsBMP. The name is the rest of the line
    // after the bracket and its blanks.
    exported[line.substr(line.find_first_not_of(' ', close + 1))] =
        std::atoi(line.c_str() + line.find('[') + 1) + ordinalBase;
  }
  std::map<std::string, int> ten;
  std::set<std::string> capi;
  for (const auto& [name, ordinal] : exported) {
    // The two families are held to different rules: the C API by name only, everything else by
    // name and exact ordinal. An unexpected export without the prefix lands in ten and breaks the
    // comparison with kExportTable.
    if (name.rfind("pdf417_", 0) == 0) capi.insert(name);
    else ten[name] = ordinal;
  }
  std::map<std::string, int> expected;
  for (const ExportFact& e : kExportTable) expected[e.name] = e.ordinal;
  EXPECT_EQ(ten, expected);
  const std::set<std::string> declared = DeclaredCApi();
  // A header that could not be opened, or whose declarations changed their form, gives an empty
  // set. Stopping here makes that the reported cause instead of a confusing mismatch below.
  ASSERT_FALSE(declared.empty());
  EXPECT_EQ(capi, declared) << "the DLL exports what the header declares, and nothing else";
  const std::set<std::string> listed = DefNames();
  // Checked in one direction only: a name in the .def file that the DLL does not export is not
  // reported here.
  for (const std::string& name : capi) EXPECT_TRUE(listed.count(name)) << name << " is missing from pdf417.def";

  // Every address in the table has a name: no export by ordinal alone.
  const std::size_t addresses = dump.find("Export Address Table -- Ordinal Base");
  ASSERT_NE(addresses, std::string::npos);
  // Counts the lines of the address table, which carry "+base[", up to the first line without it.
  // More entries than names would mean that some address can be reached by ordinal alone.
  std::size_t entries = 0;
  std::istringstream entryLines(dump.substr(addresses));
  std::getline(entryLines, line);
  while (std::getline(entryLines, line) && line.find("+base[") != std::string::npos) ++entries;
  EXPECT_EQ(entries, exported.size());
}

TEST(DllFile, ImportsOnlyFromSystemDlls) {
  const std::set<std::string> system{"kernel32.dll", "user32.dll", "gdi32.dll", "msvcrt.dll"};
  const std::string dump = Objdump("-p");
  std::istringstream in(dump);
  int imports = 0;
  for (std::string line; std::getline(in, line);) {
    const std::size_t at = line.find("DLL Name: ");
    if (at == std::string::npos) continue;
    std::string name = line.substr(at + 10);
    // Import names differ in case from one toolchain to another, while the set above is in lower
    // case. The cast to unsigned char is needed because tolower is undefined for a negative char.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(system.count(name)) << name;
    ++imports;
  }
  // Without this, a dump that lists no imports, for instance after objdump failed, would pass with
  // nothing checked.
  EXPECT_GT(imports, 0) << dump;
}

TEST(DllFile, HoldsTheColoursWhiteThenBlackInASharedWritableDataSection) {
  const std::string headers = Objdump("-h");
  // objdump gives a section two lines: name, size and addresses on the first, flags on the second.
  // The two getline calls below depend on that layout.
  const std::size_t at = headers.find(" SBlock ");
  ASSERT_NE(at, std::string::npos) << headers;
  std::istringstream in(headers.substr(at));
  std::string line, flags, size;
  std::getline(in, line);
  std::getline(in, flags);
  // Reads twice into one variable on purpose: the first word is the section's name, the second its
  // size, which stays. The size is hexadecimal text, and 8 bytes are two colours of 4.
  std::istringstream(line) >> size >> size;
  EXPECT_EQ(size, "00000008");
  for (const char* flag : {"CONTENTS", "DATA", "SHARED"}) EXPECT_NE(flags.find(flag), std::string::npos) << flags;
  // The colour calls write to this section from every process that loads the DLL, so it has to be
  // writable as well as shared.
  EXPECT_EQ(flags.find("READONLY"), std::string::npos) << flags;

  const std::string contents = Objdump("-s", "-jSBlock");
  // The dump shows bytes in memory order. White as a Windows colour value is 0x00FFFFFF, stored
  // little-endian as ff ff ff 00, and black follows as four zero bytes.
  EXPECT_NE(contents.find(" ffffff00 00000000 "), std::string::npos) << contents;
}

// ---------------------------------------------------------------------------
// The DLL's pictures against the native build's.

struct RenderCase {
  // Also becomes the last part of the test's name, so it may hold only letters, digits and
  // underscores and must be unique within the table.
  const char* name;
  Settings settings;
};

// Starts from the default settings, so a row states only what it changes. The parameter is a plain
// function pointer, which accepts a lambda only as long as it captures nothing.
Settings With(void (*change)(Settings&)) {
  Settings s;
  change(s);
  return s;
}

const RenderCase kRenderCases[] = {
    {"default_500x300", Settings{}},
    {"rot90_dashed_odd_size", With([](Settings& s) { s.orientation = 1; s.frame = 1; s.width = 333; s.height = 421; })},
    {"rot180_solid", With([](Settings& s) { s.orientation = 2; s.frame = 2; s.message = "upside down"; })},
    {"rot270_compact", With([](Settings& s) { s.orientation = 3; s.compact = 1; s.width = 350; s.height = 600; })},
    {"compact_ec0_29_rows", With([](Settings& s) { s.compact = 1; s.ec = 0; s.minimumRows = 29; s.height = 700; })},
    {"ec8_long_message", With([](Settings& s) {
       s.ec = 8; s.columns = 12; s.width = 900; s.height = 900; s.xDimension = 0.03; s.message = std::string(300, 'Q');
     })},
    {"29_columns_wide", With([](Settings& s) { s.columns = 29; s.minimumRows = 3; s.width = 1700; s.xDimension = 0.03; })},
    {"large_module_low_ratio", With([](Settings& s) { s.xDimension = 0.2; s.ratio = 1.5; s.width = 1200; s.frame = 2; })},
    {"out_of_range_info_defaults", With([](Settings& s) { s.ec = 9; s.xDimension = -1; s.ratio = 0; s.columns = 30; })},
    {"nan_x_dimension", With([](Settings& s) { s.xDimension = std::nan(""); s.ratio = 2.5; })},
    {"white_on_black", With([](Settings& s) {
       s.back[0] = s.back[1] = s.back[2] = 0; s.bar[0] = s.bar[1] = s.bar[2] = 255; s.frame = 1;
     })},
    {"red_on_yellow", With([](Settings& s) { s.back[2] = 0; s.bar[0] = 255; })},
    // R + G + B of 384 is nearer white, 381 nearer black: the bars vanish, the background turns black.
    {"grey_threshold_pair", With([](Settings& s) {
       s.bar[0] = s.bar[1] = s.bar[2] = 128; s.back[0] = s.back[1] = s.back[2] = 127;
     })},
    {"out_of_range_colour_components", With([](Settings& s) { s.back[0] = 300; s.back[2] = -5; s.bar[1] = 256; })},
    {"width_33_two_words_a_row", With([](Settings& s) { s.width = 33; s.height = 40; s.frame = 2; })},
    {"one_pixel", With([](Settings& s) { s.width = 1; s.height = 1; })},
    {"binary_message", With([](Settings& s) {
       // Appends 255 bytes to the default "12", 257 in all. Zero is left out because the message
       // is handed over as a C string and would end there. The counter is an int, since an
       // eight-bit one would never reach 256.
       for (int byte = 1; byte < 256; ++byte) s.message.push_back(static_cast<char>(byte));
       s.width = 800; s.height = 800; s.columns = 8; s.xDimension = 0.03;
     })},
    {"message_too_long_writes_nothing", With([](Settings& s) { s.message = std::string(1200, 'x'); })},
};

// GoogleTest finds this by argument type when it reports a parameter; without it, a failure would
// show the struct as raw bytes.
void PrintTo(const RenderCase& c, std::ostream* out) { *out << c.name; }

class WineRender : public ::testing::TestWithParam<RenderCase> {};

// BMP and WMF from the DLL, byte-identical to the native BMP; GDI's playback
// of each build's WMF equal to that build's BMP. A call that fails leaves the
// file that was there before.
TEST_P(WineRender, DllMatchesTheNativeBuild) {
  const Settings& s = GetParam().settings;
  TempDir dir;
  // All four files exist before any save. When both builds refuse a picture, both BMPs still hold
  // these old bytes and the comparison below succeeds for that reason.
  for (const char* name : {"native.bmp", "native.wmf", "dll.bmp", "dll.wmf"}) WriteFileBytes(dir.File(name), kOldFile);
  const bool nativeBmp = NativeBmp(s, dir.File("native.bmp"));
  const bool nativeWmf = NativeWmf(s, dir.File("native.wmf"));

  std::vector<std::string> steps = ConfigureSteps(s);
  steps.push_back("bmp=" + WindowsPath(dir.File("dll.bmp")));
  steps.push_back("wmf=" + WindowsPath(dir.File("dll.wmf")));
  HostRun run = RunHost(steps);
  EXPECT_HOST_RAN(run);
  // The native build decides what is expected, so rows that must fail need no separate mark.
  EXPECT_EQ(run["bmp"], nativeBmp ? "1" : "0");
  EXPECT_EQ(run["wmf"], run["bmp"]) << "both render the same symbol";
  const Bytes dllBmp = ReadFileBytes(dir.File("dll.bmp"));
  EXPECT_EQ(Difference(dllBmp, ReadFileBytes(dir.File("native.bmp"))), "same");

  std::vector<std::string> plays;
  // The old file must not be played: at three bytes it is shorter than the 40 the host demands,
  // and the host would exit with 2.
  if (run["wmf"] == "1") {
    plays.push_back("play=" + Join({WindowsPath(dir.File("dll.wmf")), WindowsPath(dir.File("dll_wmf.bmp"))}));
  } else {
    EXPECT_EQ(ReadFileBytes(dir.File("dll.wmf")), kOldFile);
  }
  // The native build's WMF counts only once its recorder writes one.
  if (nativeWmf) plays.push_back("play=" + Join({WindowsPath(dir.File("native.wmf")), WindowsPath(dir.File("native_wmf.bmp"))}));
  // Both builds refused the picture, and the files left behind have been checked already.
  if (plays.empty()) return;
  // The host paints its bitmap grey before playing and saves it in the same one-bit BMP layout as
  // the library. That is why the played pictures can be compared byte for byte, and why an area
  // the metafile leaves unpainted does not go unnoticed.
  run = RunHost(plays);
  EXPECT_HOST_RAN(run);
  // The check above records a failure but does not stop the test, and after a failed playback the
  // bitmaps to compare may not exist.
  if (run.result.exitCode != 0) return;
  if (std::filesystem::exists(dir.File("dll_wmf.bmp"))) {
    EXPECT_EQ(Difference(ReadFileBytes(dir.File("dll_wmf.bmp")), dllBmp), "same") << "the DLL's WMF played by GDI";
  }
  if (nativeWmf && nativeBmp) {
    EXPECT_EQ(Difference(ReadFileBytes(dir.File("native_wmf.bmp")), ReadFileBytes(dir.File("native.bmp"))), "same")
        << "the native WMF played by GDI";
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, WineRender, ::testing::ValuesIn(kRenderCases),
                         [](const auto& row) { return std::string(row.param.name); });

// Two processes saving to one name at once, with or without a third reading
// it as viewers do: every save succeeds and no read sees a torn file. The
// rename meets the other's rename or the reader's open handle now and then,
// and waits its turn for a moment.
struct WritersCase {
  const char* name;
  // Serves both as the file's extension and as the savemany selector, where "bmp" picks
  // PDF417SaveAsBMP and any other word PDF417SaveAsWMF.
  const char* format;
  bool reader;
};
void PrintTo(const WritersCase& c, std::ostream* out) { *out << c.name; }

class WineTwoWriters : public ::testing::TestWithParam<WritersCase> {};

TEST_P(WineTwoWriters, EverySaveSucceedsAndEveryReadIsWhole) {
  const WritersCase& c = GetParam();
  TempDir dir;
  const std::string path = WindowsPath(dir.File(std::string("out.") + c.format));
  constexpr int kSaves = 200;
  // Two writers with the same message and the same target, so whichever rename comes last, the
  // file's content is that of a whole save of one symbol.
  std::vector<std::vector<std::string>> hosts(2, {"default", "msghex=" + Hex("two writers"),
                                                  "savemany=" + Join({c.format, path, std::to_string(kSaves)})});
  // The reader waits for the file to appear before it starts counting, so the order in which the
  // three hosts start does not matter.
  if (c.reader) hosts.push_back({"readmany=" + Join({path, "3000"})});
  // Sized before the threads start, so that each one writes its own element without a lock and the
  // vector never moves beneath them.
  std::vector<HostRun> runs(hosts.size());
  std::vector<std::thread> threads;
  // The index is captured by value because the loop goes on changing it while the threads run.
  for (std::size_t i = 0; i < hosts.size(); ++i) threads.emplace_back([&, i] { runs[i] = RunHost(hosts[i]); });
  for (std::thread& thread : threads) thread.join();
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_HOST_RAN(runs[i]);
    EXPECT_EQ(runs[i]["saved"], std::to_string(kSaves) + " " + std::to_string(kSaves)) << "writer " << i;
  }
  if (c.reader) {
    EXPECT_HOST_RAN(runs[2]);
    std::istringstream counts(runs[2]["read"]);
    // If the read line is missing, extraction fails at the first number and torn stays at -1, so
    // the check for 0 fails instead of passing by accident.
    int whole = -1, unopened = -1, torn = -1;
    counts >> whole >> unopened >> torn;
    EXPECT_EQ(torn, 0) << runs[2]["read"];
    // Reads that could not open the file are tolerated, as a rename may be under way. At least one
    // must have seen a whole file, or the absence of torn ones would prove nothing.
    EXPECT_GT(whole, 0) << runs[2]["read"];
  }
  std::set<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) left.insert(entry.path().filename());
  EXPECT_EQ(left, std::set<std::string>{std::string("out.") + c.format}) << "a temporary was left";
}

INSTANTIATE_TEST_SUITE_P(Writers, WineTwoWriters,
                         ::testing::Values(WritersCase{"bmp", "bmp", false}, WritersCase{"wmf", "wmf", false},
                                           WritersCase{"wmf_while_read", "wmf", true},
                                           WritersCase{"bmp_while_read", "bmp", true}),
                         [](const auto& row) { return std::string(row.param.name); });

// Failures that only GDI or the Windows file system produce.
struct FailureCase {
  const char* name;
  int width, height;
  // Inside this struct kOldFile names the enumerator and hides the constant with the old bytes;
  // outside it, the two are told apart by the FailureCase:: prefix.
  enum Where { kOldFile, kNoFolder, kFolderInTheWay } where;
  const char* bmpResult;
  const char* wmfResult;
};
const FailureCase kFailureCases[] = {
    // 1.6 GB in the screen's 32 bits a pixel: GDI refuses the bitmap, not the metafile.
    {"bitmap_too_large_for_gdi", 20000, 20000, FailureCase::kOldFile, "0", "1"},
    {"folder_missing", 500, 300, FailureCase::kNoFolder, "0", "0"},
    // Written whole, then refused at the rename: the temporary must go again.
    {"folder_of_that_name", 500, 300, FailureCase::kFolderInTheWay, "0", "0"},
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class WineFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(WineFailure, LeavesTheOldFileAndNoTemporary) {
  const FailureCase& c = GetParam();
  TempDir dir;
  // The missing folder is only named, never created, so the temporary directory itself must still
  // be empty at the end.
  const std::string folder = c.where == FailureCase::kNoFolder ? dir.File("missing") : dir.path();
  for (const char* name : {"out.bmp", "out.wmf"}) {
    if (c.where == FailureCase::kOldFile) WriteFileBytes(dir.File(name), kOldFile);
    // A directory under the target's own name lets the temporary file be written, but cannot be
    // replaced by renaming a file onto it.
    if (c.where == FailureCase::kFolderInTheWay) std::filesystem::create_directory(dir.File(name));
  }
  Settings s;
  s.width = c.width;
  s.height = c.height;
  std::vector<std::string> steps = ConfigureSteps(s);
  steps.push_back("bmp=" + WindowsPath(folder + "/out.bmp"));
  steps.push_back("wmf=" + WindowsPath(folder + "/out.wmf"));
  const HostRun run = RunHost(steps);
  EXPECT_HOST_RAN(run);
  EXPECT_EQ(run["bmp"], c.bmpResult);
  EXPECT_EQ(run["wmf"], c.wmfResult);
  std::set<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) left.insert(entry.path().filename());
  if (c.where == FailureCase::kNoFolder) {
    EXPECT_TRUE(left.empty());
  } else {
    // An exact set, so any leftover temporary fails the test. The extra parentheses keep the comma
    // between the braces from splitting the macro's arguments.
    EXPECT_EQ(left, (std::set<std::string>{"out.bmp", "out.wmf"}));
  }
  // Only the BMP is compared, because in the one case of this kind the metafile is saved
  // successfully and rightly replaces the old out.wmf.
  if (c.where == FailureCase::kOldFile) {
    EXPECT_EQ(ReadFileBytes(dir.File("out.bmp")), kOldFile);
  }
  if (c.where == FailureCase::kFolderInTheWay) {
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("out.bmp")));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, WineFailure, ::testing::ValuesIn(kFailureCases),
                         [](const auto& row) { return std::string(row.param.name); });

// ---------------------------------------------------------------------------
// The placeable header of the DLL's WMF, from the published layout.

struct HeaderCase {
  const char* name;
  int width, height;
  Bytes header;  // the 22 bytes; empty: only the box and checksum rules
  // The box is stored in 16-bit words, so only the low half of a size remains: 70000 - 65536 =
  // 4464. 40000 fits as 0x9C40, but a reader that takes the word as signed sees 40000 - 65536 =
  // -25536.
  unsigned boxRight, boxBottom;
};
const HeaderCase kHeaderCases[] = {
    {"default_500x300",
     500,
     300,
     {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0, 0xF4, 0x01, 0x2C, 0x01, 0x60, 0, 0, 0, 0, 0, 0xA9, 0x57},
     500,
     300},
    {"width_70000_keeps_the_low_16_bits", 70000, 300, {}, 4464, 300},
    {"width_40000_reads_as_negative", 40000, 120, {}, 0x9C40, 120},
};

void PrintTo(const HeaderCase& c, std::ostream* out) { *out << c.name; }

class WineWmfHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(WineWmfHeader, IsThePlaceableHeaderFollowedByOneWholeMetafile) {
  const HeaderCase& c = GetParam();
  TempDir dir;
  Settings s;
  s.width = c.width;
  s.height = c.height;
  std::vector<std::string> steps = ConfigureSteps(s);
  steps.push_back("wmf=" + WindowsPath(dir.File("out.wmf")));
  const HostRun run = RunHost(steps);
  EXPECT_HOST_RAN(run);
  ASSERT_EQ(run["wmf"], "1");
  const Bytes file = ReadFileBytes(dir.File("out.wmf"));
  // 22 bytes of placeable header and 18 of metafile header. The checks below read at fixed offsets
  // inside these 40 bytes, so a shorter file has to stop the test.
  ASSERT_GE(file.size(), 22u + 18u);
  if (!c.header.empty()) {
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 22), c.header);
  }
  EXPECT_EQ(pdf417::GetU32(&file[0]), 0x9AC6CDD7u);
  EXPECT_EQ(pdf417::GetU16(&file[10]), c.boxRight);
  EXPECT_EQ(pdf417::GetU16(&file[12]), c.boxBottom);
  EXPECT_EQ(pdf417::GetU16(&file[14]), 96u) << "the screen's dots per inch";
  // The last word of the header is the XOR of the ten before it, and a value XORed with itself
  // gives 0, so including it must cancel the sum.
  std::uint32_t sum = 0;
  for (std::size_t at = 0; at < 22; at += 2) sum ^= pdf417::GetU16(&file[at]);
  EXPECT_EQ(sum, 0u) << "the checksum makes the XOR of all eleven words 0";
  // META_HEADER: memory metafile, 9 words of header, version 0x300, size in words.
  EXPECT_EQ(pdf417::GetU16(&file[22]), 1u);
  EXPECT_EQ(pdf417::GetU16(&file[24]), 9u);
  EXPECT_EQ(pdf417::GetU16(&file[26]), 0x300u);
  // The size field counts 16-bit words and leaves out the placeable header, hence the factor of 2
  // and the 22 bytes taken off. It also shows that nothing follows the metafile.
  EXPECT_EQ(pdf417::GetU32(&file[28]) * 2, file.size() - 22);
}

INSTANTIATE_TEST_SUITE_P(Sizes, WineWmfHeader, ::testing::ValuesIn(kHeaderCases),
                         [](const auto& row) { return std::string(row.param.name); });

// ---------------------------------------------------------------------------
// The clipboard, shared by every process of the Wine server.

constexpr int kText = 1;            // CF_TEXT
constexpr int kMetafilePicture = 3; // CF_METAFILEPICT, which the clipboard makes from an enhanced metafile
constexpr int kEnhMetafile = 14;    // CF_ENHMETAFILE

// Expects the line without its leading word, as HostRun stores it. The order of the formats is
// dropped, and "(missing)" gives an empty set because it does not start with a number.
std::set<int> Formats(const std::string& line) {
  std::set<int> formats;
  std::istringstream in(line);
  for (int format; in >> format;) formats.insert(format);
  return formats;
}

TEST(WineClipboard, OffersThePictureAndNothingThatWasThereBefore) {
  TempDir dir;
  const HostRun before = RunHost({"puttext=before", "formats"});
  EXPECT_HOST_RAN(before);
  // The text has to be there first; otherwise its absence after the copy would say nothing. It
  // survives from this host to the next because the Wine server outlives both.
  ASSERT_TRUE(Formats(before["formats"]).count(kText)) << before.result.output;

  const HostRun run = RunHost({"default", "clip", "formats", "emfbits=" + WindowsPath(dir.File("clip.emf"))});
  EXPECT_HOST_RAN(run);
  EXPECT_EQ(run["clip"], "1");
  EXPECT_EQ(Formats(run["formats"]), (std::set<int>{kEnhMetafile, kMetafilePicture}));
  // EMR_HEADER: its bounds are the pixels painted, the background fill of the whole image.
  const Bytes emf = ReadFileBytes(dir.File("clip.emf"));
  // The fixed part of an enhanced metafile's header takes 88 bytes, and the fields read below all
  // lie within it.
  ASSERT_GE(emf.size(), 88u);
  EXPECT_EQ(pdf417::GetU32(&emf[0]), 1u);
  EXPECT_EQ(pdf417::GetU32(&emf[40]), 0x464D4520u) << "the signature \" EMF\"";
  // The bounds include their last pixel, so an image of 500 x 300 ends at 499 and 299.
  EXPECT_EQ((std::vector<std::int32_t>{pdf417::GetI32(&emf[8]), pdf417::GetI32(&emf[12]), pdf417::GetI32(&emf[16]),
                                       pdf417::GetI32(&emf[20])}),
            (std::vector<std::int32_t>{0, 0, 499, 299}));
}

TEST(WineClipboard, HeldOpenByAnotherProcessGivesZeroAndKeepsItsContent) {
  // The order carries the test. holder=on returns only once the other process has the clipboard
  // open, so clip is bound to meet it, and holder=off waits for that process to end, so formats
  // and text can open the clipboard again.
  const HostRun run = RunHost({"puttext=before", "holder=on", "default", "clip", "holder=off", "formats", "text"});
  EXPECT_HOST_RAN(run);
  EXPECT_EQ(run["clip"], "0");
  EXPECT_FALSE(Formats(run["formats"]).count(kEnhMetafile)) << run["formats"];
  EXPECT_EQ(run["text"], "before");
}

TEST(WineClipboard, TwoCallsLeaveOnlyTheSecondPicture) {
  TempDir dir;
  auto bits = [&](const char* name) { return "emfbits=" + WindowsPath(dir.File(name)); };
  // The second picture is first copied without the other before it, as a reference. Copying it
  // again after the first must give the same bytes, so nothing of the earlier picture or message
  // may remain in it.
  const HostRun run = RunHost({"default", "msghex=" + Hex("second"), "clip", bits("second_alone.emf"),
                               "msghex=" + Hex("first"), "clip", bits("first.emf"), "msghex=" + Hex("second"), "clip",
                               bits("second_after_first.emf"), "formats"});
  EXPECT_HOST_RAN(run);
  const Bytes first = ReadFileBytes(dir.File("first.emf"));
  const Bytes second = ReadFileBytes(dir.File("second_after_first.emf"));
  // Guards the next check: if both messages gave the same picture, a second call that changed
  // nothing would go unnoticed.
  EXPECT_NE(first, second);
  EXPECT_EQ(second, ReadFileBytes(dir.File("second_alone.emf")));
  EXPECT_EQ(Formats(run["formats"]), (std::set<int>{kEnhMetafile, kMetafilePicture}));
}

// ---------------------------------------------------------------------------
// The colours in the shared section, across processes.

TEST(WineSharedColors, ASetColourReachesTheOtherProcessAndSetDefaultResetsItForBoth) {
  TempDir dir;
  Settings normal, inverted;
  inverted.back[0] = inverted.back[1] = inverted.back[2] = 0;
  inverted.bar[0] = inverted.bar[1] = inverted.bar[2] = 255;
  ASSERT_TRUE(NativeBmp(normal, dir.File("normal.bmp")));
  ASSERT_TRUE(NativeBmp(inverted, dir.File("inverted.bmp")));

  // A child configures everything but the colours, and never calls PDF417SetDefault.
  auto childRender = [&](const char* name) {
    // The child's steps are separated by spaces, since the host places them unquoted on the new
    // command line. Their own equals signs do no harm, because the parent splits its step at the
    // first one only.
    std::string child = "child=";
    for (const std::string& step : ConfigureSteps(normal, false, false)) child += step + " ";
    return child + "bmp=" + WindowsPath(dir.File(name));
  };
  // One parent runs through the whole sequence and keeps the DLL loaded, so the shared colours
  // live on while children come and go. The first child must draw inverted, the second resets the
  // colours under the parent, and the third inverts them again; the parent's own two pictures show
  // whether it noticed.
  const HostRun run = RunHost({
      "default", "back=0,0,0", "bar=255,255,255",
      childRender("child_sees_parent_colours.bmp"),
      "child=default",
      "bmp=" + WindowsPath(dir.File("parent_after_child_default.bmp")),
      "child=back=0,0,0 bar=255,255,255",
      "bmp=" + WindowsPath(dir.File("parent_sees_child_colours.bmp")),
  });
  EXPECT_HOST_RAN(run);
  const Bytes normalBmp = ReadFileBytes(dir.File("normal.bmp")), invertedBmp = ReadFileBytes(dir.File("inverted.bmp"));
  EXPECT_EQ(Difference(ReadFileBytes(dir.File("child_sees_parent_colours.bmp")), invertedBmp), "same");
  EXPECT_EQ(Difference(ReadFileBytes(dir.File("parent_after_child_default.bmp")), normalBmp), "same");
  EXPECT_EQ(Difference(ReadFileBytes(dir.File("parent_sees_child_colours.bmp")), invertedBmp), "same");
}

// ---------------------------------------------------------------------------

}  // namespace

int main(int argc, char** argv) {
  // Comes before everything else, because each program started later inherits this process's
  // environment. Starting and stopping the server need the same prefix as the tests, or they would
  // act on a different Wine server.
  pdf417::wine::UseTheTestPrefix();
  // Both switches return before GoogleTest is set up, so those runs execute no tests and their
  // exit code tells only whether the server was started or stopped.
  if (argc == 2 && std::string(argv[1]) == "--start-wine") return pdf417::wine::StartWine();
  if (argc == 2 && std::string(argv[1]) == "--stop-wine") return pdf417::wine::StopWine();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
