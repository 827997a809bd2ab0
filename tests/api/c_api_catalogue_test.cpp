// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The option catalogue, the format of a name and the version, through the
// shared library: what the tool, the manual page and the bindings rely on.
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <pdf417/pdf417.h>

#include "support/tool_process.h"
#include "support/symbol_reading.h"

namespace {

using pdf417::testing::TempDir;

// Walks the indexes from 0 until the name comes back null, so no count is written down anywhere
// and a new option joins every test that loops over the result. The name in the record must equal
// the name at the same index.
std::vector<pdf417_option_info> Catalogue() {
  std::vector<pdf417_option_info> all;
  for (int i = 0; pdf417_option_name(i) != nullptr; ++i) {
    pdf417_option_info info{};
    // The size goes in before the call, which refuses a record whose size is one byte short (see
    // BadCallsSayWhy).
    info.size = sizeof info;
    EXPECT_EQ(pdf417_option_info_get(i, &info), PDF417_OK) << i;
    EXPECT_STREQ(info.name, pdf417_option_name(i));
    all.push_back(info);
  }
  return all;
}

// Reads one option as text. The buffer holds 255 characters and the zero; a failure is reported
// but doesn't stop the caller, which then gets whatever the buffer holds.
std::string Get(const pdf417_options* options, const char* name) {
  char value[256] = "?";
  EXPECT_EQ(pdf417_options_get(options, name, value, sizeof value), PDF417_OK) << name << ": " << pdf417_last_error();
  return value;
}

// The message is the same nine bytes each time, so two results can differ only through the
// options. The bytes are a copy of their own, which lets the symbol be freed before they are
// returned; the options stay the caller's.
std::vector<unsigned char> Bmp(const pdf417_options* options) {
  pdf417_symbol* symbol = nullptr;
  EXPECT_EQ(pdf417_encode(options, "Catalogue", 9, &symbol), PDF417_OK) << pdf417_last_error();
  std::vector<unsigned char> bytes = pdf417::testing::PictureBytes(symbol, "bmp");
  pdf417_symbol_free(symbol);
  return bytes;
}

TEST(Catalogue, EachOptionDescribesItselfAndItsDefaultIsANewOptionsValue) {
  // The options whose picture flag must be 1. The list is checked both ways: inside the loop an
  // option flagged but not listed fails, and after it a listed name that the catalogue lacks
  // fails.
  const std::set<std::string> picture = {"size",         "dpi",       "x-dimension",      "module-width",
                                         "ratio",        "row-height", "quiet-zone",       "bar-color",
                                         "background-color", "orientation", "frame", "max-pixels", "svg-units"};
  const std::set<std::string> types = {"boolean", "integer", "number", "text", "keyword"};
  pdf417_options* fresh = pdf417_options_new();
  std::set<std::string> names;
  for (const pdf417_option_info& info : Catalogue()) {
    // The insertion reports false for a name already in the set, which is how a duplicate shows.
    EXPECT_TRUE(names.insert(info.name).second) << info.name << " twice";
    EXPECT_TRUE(types.contains(info.type)) << info.name << ": " << info.type;
    EXPECT_NE(*info.values, '\0') << info.name;
    EXPECT_NE(*info.help, '\0') << info.name;
    EXPECT_EQ(std::string(info.help).find('\n'), std::string::npos) << info.name;
    EXPECT_EQ(info.picture, picture.contains(info.name) ? 1 : 0) << info.name;
    EXPECT_EQ(Get(fresh, info.name), info.default_value) << info.name;
    // The default is a value the option takes.
    pdf417_options* copy = pdf417_options_copy(fresh);
    EXPECT_EQ(pdf417_options_set(copy, info.name, info.default_value), PDF417_OK) << pdf417_last_error();
    // Comparing the pictures catches what the text of this one option can't show, such as a
    // default that changes another setting when it is set explicitly.
    EXPECT_EQ(Bmp(copy), Bmp(fresh)) << info.name << " set to its default draws another symbol";
    pdf417_options_free(copy);
  }
  for (const std::string& name : picture) EXPECT_TRUE(names.contains(name)) << name;
  pdf417_options_free(fresh);
}

// Options far from the defaults, read back as text and set again in the
// catalogue's order into new options, draw the same bytes: no setting is lost
// in its text, nor clears another.
TEST(Catalogue, EveryValueReadBackSetsTheSameOptions) {
  // Each row is one set of options. Some values are spelled loosely on purpose of the test, such
  // as "900X700", "yes" and "#1a2B3c", so the text read back is compared between the two option
  // objects and never with the spelling given here.
  const std::vector<std::pair<const char*, const char*>> settings[] = {
      {{"ec-level", "5"}, {"columns", "4"}, {"min-rows", "7"}, {"compaction", "BYTE"}, {"frame", "dashed"},
       {"bar-color", "#1a2B3c"}, {"background-color", "#fEdCbA"}, {"size", "900X700"}, {"quiet-zone", "5"},
       {"x-dimension", "0.0333"}, {"dpi", "300"}, {"ratio", "2.5"}, {"orientation", "270"}},
      {{"compact", "yes"}, {"module-width", "3"}, {"row-height", "7"}, {"x-dimension", "0.05"}, {"dpi", "96"}},
      {{"macro", "on"}, {"macro-file-id", "001002"}, {"macro-file-name", "name with\ttab"},
       {"macro-segment-count", "false"}, {"allow-empty", "1"}, {"module-width", "2"}, {"ratio", "4"}},
  };
  for (const auto& row : settings) {
    pdf417_options* asked = pdf417_options_new();
    for (const auto& [name, value] : row) ASSERT_EQ(pdf417_options_set(asked, name, value), PDF417_OK) << name;
    pdf417_options* again = pdf417_options_new();
    // Sets every option, also those the row left alone, so a default that comes late in the
    // catalogue has its chance to disturb a value set before it.
    for (const pdf417_option_info& info : Catalogue()) {
      const std::string value = Get(asked, info.name);
      ASSERT_EQ(pdf417_options_set(again, info.name, value.c_str()), PDF417_OK)
          << info.name << " does not take back " << value << ": " << pdf417_last_error();
    }
    // Compared only once all options are set; a check inside the loop above would miss a value
    // cleared by a later one.
    for (const pdf417_option_info& info : Catalogue()) EXPECT_EQ(Get(again, info.name), Get(asked, info.name));
    EXPECT_EQ(Bmp(again), Bmp(asked)) << row.front().first;
    pdf417_options_free(asked);
    pdf417_options_free(again);
  }
}

TEST(Catalogue, BadCallsSayWhy) {
  // The catalogue's size is also the first index past its end, so count and -1 are the nearest bad
  // indexes on either side.
  const int count = static_cast<int>(Catalogue().size());
  EXPECT_EQ(pdf417_option_name(-1), nullptr);
  EXPECT_EQ(pdf417_option_name(count), nullptr);
  pdf417_option_info info{};
  info.size = sizeof info;
  EXPECT_EQ(pdf417_option_info_get(count, &info), PDF417_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(pdf417_option_info_get(-1, &info), PDF417_ERROR_INVALID_ARGUMENT);
  // The record was zeroed above, so a null name shows that neither failed call wrote to it.
  EXPECT_EQ(info.name, nullptr) << "a failed call fills nothing";
  EXPECT_EQ(pdf417_option_info_get(0, nullptr), PDF417_ERROR_INVALID_ARGUMENT);
  info.size = sizeof info - 1;
  EXPECT_EQ(pdf417_option_info_get(0, &info), PDF417_ERROR_INVALID_ARGUMENT);
  EXPECT_NE(std::string(pdf417_last_error()).find("size"), std::string::npos) << pdf417_last_error();

  pdf417_options* options = pdf417_options_new();
  ASSERT_EQ(pdf417_options_set(options, "size", "600x300"), PDF417_OK);
  char buffer[8] = "x";
  EXPECT_EQ(pdf417_options_get(options, "no-such", buffer, sizeof buffer), PDF417_ERROR_UNKNOWN_OPTION);
  EXPECT_NE(std::string(pdf417_last_error()).find("no-such"), std::string::npos) << pdf417_last_error();
  // "600x300" has seven characters and needs eight bytes with its zero. Seven bytes are therefore
  // one too few: the call fails, empties the buffer that held "x", and names the size needed. The
  // same buffer given as eight bytes then succeeds.
  EXPECT_EQ(pdf417_options_get(options, "size", buffer, 7), PDF417_ERROR_INVALID_ARGUMENT);
  EXPECT_STREQ(buffer, "") << "a buffer too small holds nothing";
  EXPECT_NE(std::string(pdf417_last_error()).find("8 bytes"), std::string::npos) << pdf417_last_error();
  // The capitals also show that an option's name is matched without regard to case.
  EXPECT_EQ(pdf417_options_get(options, "SIZE", buffer, 8), PDF417_OK) << "the value and its zero fit exactly";
  EXPECT_STREQ(buffer, "600x300");
  EXPECT_EQ(pdf417_options_get(options, "size", nullptr, 0), PDF417_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(pdf417_options_get(nullptr, "size", buffer, sizeof buffer), PDF417_ERROR_INVALID_ARGUMENT);
  pdf417_options_free(options);
}

// One path with the result expected for it. A path without an extension is no error: its code is
// PDF417_OK and its format null. In the failing cases the format is "?", the value the variable
// starts with.
struct NameCase {
  const char* path;
  int code;
  const char* format;  // nullptr: no extension
};

TEST(FormatFromPath, TheExtensionOfTheLastComponent) {
  const NameCase cases[] = {
      {"label.png", PDF417_OK, "png"},     {"LABEL.SVG", PDF417_OK, "svg"},   {"a.b.emf", PDF417_OK, "emf"},
      {"dir/x.Wmf", PDF417_OK, "wmf"},     {".bmp", PDF417_OK, nullptr},      {"dir.png/plain", PDF417_OK, nullptr},
      {"plain", PDF417_OK, nullptr},       {"ends.", PDF417_OK, nullptr},     {"x.gif", PDF417_ERROR_UNKNOWN_FORMAT, "?"},
      {"x.pngx", PDF417_ERROR_UNKNOWN_FORMAT, "?"},
  };
  for (const NameCase& c : cases) {
    // Set afresh for each case, so that a null must have been written by the call, and a "?" left
    // after an error shows the output untouched.
    const char* format = "?";
    EXPECT_EQ(pdf417_format_from_path(c.path, &format), c.code) << c.path;
    if (c.format == nullptr) {
      EXPECT_EQ(format, nullptr) << c.path;
    } else {
      EXPECT_STREQ(format, c.format) << c.path;
    }
  }
  const char* format = nullptr;
  EXPECT_EQ(pdf417_format_from_path(nullptr, &format), PDF417_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(pdf417_format_from_path("a.png", nullptr), PDF417_ERROR_INVALID_ARGUMENT);
}

// A file that can't be opened gives an empty text, which the callers notice when their search
// finds nothing.
std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The one version of CMakeLists.txt in every place that shows one.
TEST(Version, EveryPlaceShowsTheProjectVersion) {
  const std::string version = PDF417_PROJECT_VERSION;
  EXPECT_EQ(pdf417_version(), version);
  EXPECT_EQ(PDF417_VERSION_STRING, version);
  EXPECT_EQ(std::to_string(PDF417_VERSION_MAJOR) + "." + std::to_string(PDF417_VERSION_MINOR) + "." +
                std::to_string(PDF417_VERSION_PATCH),
            version);
  // The line breaks on both sides make the whole line match; without the last one, 1.2.3 would
  // also be found in 1.2.30.
  EXPECT_NE(ReadText(PDF417_BUILD_DIR "/pdf417.pc").find("\nVersion: " + version + "\n"), std::string::npos);
  EXPECT_NE(ReadText(PDF417_BUILD_DIR "/pdf417ConfigVersion.cmake").find("set(PACKAGE_VERSION \"" + version + "\")"),
            std::string::npos);
  EXPECT_NE(ReadText(PDF417_SOURCE_DIR "/docs/pdf417.1").find("\"pdf417 " + version + "\""), std::string::npos)
      << "the manual page's title line";
  TempDir dir;
  const auto tool = pdf417::testing::RunToolProcess(dir, {"--version"});
  EXPECT_EQ(tool.out, "pdf417 " + version + "\n");
  // Python runs on the module in the source tree, and is told to write no bytecode so that the
  // test leaves no cache files there.
  const std::string python = "env PYTHONPATH=" PDF417_SOURCE_DIR "/python PDF417_LIBRARY=" PDF417_LIBRARY_PATH
                             " PYTHONDONTWRITEBYTECODE=1 python3 -c 'import pdf417; print(pdf417.__version__)'";
  FILE* run = popen(python.c_str(), "r");
  ASSERT_NE(run, nullptr);
  char line[64] = "";
  // The line is read before the pipe is closed. It keeps its line break, hence the one in the
  // comparison below; with no output it stays empty.
  const bool read = std::fgets(line, sizeof line, run) != nullptr;
  pclose(run);
  EXPECT_TRUE(read);
  EXPECT_EQ(std::string(line), version + "\n") << "pdf417.__version__";
}

// The long options a text names where it describes options: --help's left
// column, the manual page's tags.
std::set<std::string> LongOptions(const std::string& text, const std::regex& line) {
  std::set<std::string> names;
  // Takes both plain dashes and the manual page's escaped ones. The group leaves out the leading
  // pair: `\-\-bar\-color` gives `bar\-color`, which the replacement below turns into `bar-color`,
  // so names from both sources compare equal.
  const std::regex option(R"((?:--|\\-\\-)([a-z]+(?:(?:-|\\-)[a-z]+)*))");
  std::istringstream lines(text);
  bool tag = false;
  for (std::string each; std::getline(lines, each);) {
    // A line counts when it matches the caller's pattern or follows a line that is exactly ".TP".
    // The old flag must be used before the next statement renews it for the following line.
    const bool described = std::regex_search(each, line) || tag;
    tag = each == ".TP";
    if (!described) continue;
    for (std::sregex_iterator it(each.begin(), each.end(), option), end; it != end; ++it) {
      names.insert(std::regex_replace((*it)[1].str(), std::regex(R"(\\-)"), "-"));
    }
  }
  return names;
}

TEST(Catalogue, HelpAndManualPageListEveryOptionAndTheToolsOwn) {
  TempDir dir;
  const auto help = pdf417::testing::RunToolProcess(dir, {"--help"});
  ASSERT_EQ(help.status, 0);
  // The long name starts in the same column with or without a short option before it: "-x, " and
  // the four spaces are equally wide. Options mentioned in the indented descriptions are thus left
  // out.
  const std::set<std::string> inHelp = LongOptions(help.out, std::regex("^  (-[a-zA-Z], |    )--"));
  // This pattern matches nothing but an empty line, which names no option, so the .TP rule alone
  // decides here.
  const std::set<std::string> inManual = LongOptions(ReadText(PDF417_SOURCE_DIR "/docs/pdf417.1"), std::regex("$^"));
  for (const pdf417_option_info& info : Catalogue()) {
    EXPECT_TRUE(inHelp.contains(info.name)) << info.name << " is missing from --help";
    EXPECT_TRUE(inManual.contains(info.name)) << info.name << " is missing from the manual page";
  }
  // Equal sets also cover the options that belong to the tool and are not in the catalogue, which
  // the loop above can't check.
  EXPECT_EQ(inManual, inHelp) << "the manual page and --help list other options";
  const std::string readme = ReadText(PDF417_SOURCE_DIR "/README.md");
  const std::size_t table = readme.find("| Option | Meaning |");
  ASSERT_NE(table, std::string::npos);
  // The table ends at the first blank line; options named further down in the README don't count.
  const std::string rows = readme.substr(table, readme.find("\n\n", table) - table);
  EXPECT_EQ(LongOptions(rows, std::regex("^\\| `-")), inHelp) << "the README's table of the tool's options";
}

// Keeps empty pieces and returns at least one: a text without the separator comes back whole. The
// separator must not be empty, or the position would never advance.
std::vector<std::string> Split(const std::string& text, const std::string& separator) {
  std::vector<std::string> pieces;
  std::size_t at = 0;
  for (std::size_t next; (next = text.find(separator, at)) != std::string::npos; at = next + separator.size()) {
    pieces.push_back(text.substr(at, next - at));
  }
  pieces.push_back(text.substr(at));
  return pieces;
}

std::string Unquoted(std::string text) {
  std::erase(text, '`');
  return text;
}

// The README's table of options: a row for each option, by its name, with the
// catalogue's default ("none" for an empty one).
TEST(Catalogue, ReadmeTableHasEveryOptionWithItsDefault) {
  const std::string readme = ReadText(PDF417_SOURCE_DIR "/README.md");
  const std::size_t start = readme.find("| Name | Values | Default | What it does |");
  ASSERT_NE(start, std::string::npos);
  std::map<std::string, std::string> defaults;
  std::istringstream lines(readme.substr(start));
  std::string line;
  // These two reads skip the heading and the line of dashes under it; the loop then stops at the
  // first line that is not an option's row.
  std::getline(lines, line);
  std::getline(lines, line);
  while (std::getline(lines, line) && line.starts_with("| `")) {
    const std::vector<std::string> cells = Split(line, " | ");
    ASSERT_GE(cells.size(), 3u) << line;
    // The first cell still has its leading "| ", since the separator needs a space before the bar;
    // the two characters are cut off here.
    const auto names = Split(Unquoted(cells[0].substr(2)), ", ");
    const auto values = Split(Unquoted(cells[2]), ", ");
    // A row may describe several options. Defaults pair with names by position and the last one
    // serves the rest: three names with defaults 1 and 2 get 1, 2 and 2. Split never returns an
    // empty list, so the size less one can't wrap around.
    for (std::size_t i = 0; i < names.size(); ++i) defaults[names[i]] = values[std::min(i, values.size() - 1)];
  }
  // The names are collected before the loop below, because looking up a missing name in the map
  // adds it, and the final comparison would then no longer notice the gap.
  std::set<std::string> listed;
  for (const auto& [name, value] : defaults) listed.insert(name);
  std::set<std::string> catalogue;
  for (const pdf417_option_info& info : Catalogue()) {
    catalogue.insert(info.name);
    const std::string expected = *info.default_value == '\0' ? "none" : info.default_value;
    EXPECT_EQ(defaults[info.name], expected) << info.name;
  }
  EXPECT_EQ(listed, catalogue);
}

}  // namespace
