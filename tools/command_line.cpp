// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The command line: GNU-style options, the symbol's options handed on by name.
#include "command_line.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>

#include <pdf417/pdf417.h>

namespace pdf417::tool {
namespace {

enum class Kind {
  kSymbolValue,  // --name VALUE, handed to pdf417_options_set
  kSymbolFlag,   // --name, or --name=true|false, handed on as "true" or the value
  kToolValue,
  kToolFlag,
};

struct OptionEntry {
  char shortName;  // 0 for none
  std::string_view name;
  Kind kind;
  std::string_view value;  // the value's placeholder in --help
  std::string_view help;
  std::string_view defaultValue = {};  // shown after the help; the library's options only
};

// The tool's own options. The symbol's come from the library's catalogue,
// which checks their values too; the tool gives some of them a letter.
constexpr OptionEntry kToolOptions[] = {
    {'o', "output", Kind::kToolValue, "FILE", "the file to write (- standard output), or pattern"},
    {'i', "input", Kind::kToolValue, "FILE", "read the message from FILE (- standard input)"},
    {'f', "format", Kind::kToolValue, "FMT", "bmp, png, svg, wmf or emf (default: the name's)"},
    {'b', "batch", Kind::kToolValue, "FILE", "a symbol for each line of FILE (- standard input)"},
    {0, "batch-nul", Kind::kToolFlag, "", "--batch records end with a zero byte, not \\n"},
    {'j', "jobs", Kind::kToolValue, "N", "encode on N threads (default: one a core)"},
    {0, "verify", Kind::kToolFlag, "", "decode each picture, compare it with the message"},
    {0, "info", Kind::kToolFlag, "", "print the layout (=json, =codewords, =modules)"},
    {'q', "quiet", Kind::kToolFlag, "", "no warnings, no progress, no summary"},
};
// Listed last, after the library's.
constexpr OptionEntry kClosingOptions[] = {
    {'h', "help", Kind::kToolFlag, "", "this text"},
    {'V', "version", Kind::kToolFlag, "", "the version"},
};

constexpr std::pair<char, std::string_view> kLetters[] = {
    {'e', "ec-level"}, {'c', "compact"}, {'s', "size"}, {'x', "x-dimension"}, {'r', "ratio"}};

// A library option as the command line takes it: a boolean that is off by
// default is a flag, every other option takes a value.
OptionEntry LibraryEntry(const pdf417_option_info& info) {
  const std::string_view name = info.name;
  char letter = 0;
  for (const auto& [shortName, longName] : kLetters) {
    if (longName == name) letter = shortName;
  }
  const bool flag = std::string_view(info.type) == "boolean" && std::string_view(info.default_value) == "false";
  if (flag) return {letter, name, Kind::kSymbolFlag, "", info.help};
  return {letter, name, Kind::kSymbolValue, info.values, info.help, info.default_value};
}

// Every option, the tool's first and then the library's, read from the
// catalogue of the library actually loaded.
const std::vector<OptionEntry>& Options() {
  static const std::vector<OptionEntry> options = [] {
    std::vector<OptionEntry> all(std::begin(kToolOptions), std::end(kToolOptions));
    pdf417_option_info info{};
    for (int i = 0; pdf417_option_name(i) != nullptr; ++i) {
      info.size = sizeof info;
      if (pdf417_option_info_get(i, &info) == PDF417_OK) all.push_back(LibraryEntry(info));
    }
    all.insert(all.end(), std::begin(kClosingOptions), std::end(kClosingOptions));
    return all;
  }();
  return options;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return lower;
}

const OptionEntry* FindLong(std::string_view name) {
  const std::string lower = Lower(name);
  for (const OptionEntry& entry : Options()) {
    if (entry.name == lower) return &entry;
  }
  return nullptr;
}

const OptionEntry* FindShort(char name) {
  for (const OptionEntry& entry : Options()) {
    if (entry.shortName != 0 && entry.shortName == name) return &entry;
  }
  return nullptr;
}

// "; did you mean --output?" for a name one or two edits from a listed one
// (a letter missing, added, changed or two swapped), or that begins one; ""
// when none is that near.
std::string Suggestion(std::string_view typed) {
  const std::string name = Lower(typed);
  auto distance = [](std::string_view a, std::string_view b) {
    // Optimal string alignment: Levenshtein with a swap of neighbours.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
      for (std::size_t j = 1; j <= b.size(); ++j) {
        const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
        d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
        if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
          d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
      }
    }
    return d[a.size()][b.size()];
  };
  std::string_view best;
  std::size_t bestDistance = 3;
  for (const OptionEntry& entry : Options()) {
    std::size_t near = distance(name, entry.name);
    if (name.size() >= 3 && entry.name.starts_with(name)) near = std::min<std::size_t>(near, 1);
    if (near < bestDistance) {
      bestDistance = near;
      best = entry.name;
    }
  }
  return best.empty() || name.size() < 2 ? std::string() : "; did you mean --" + std::string(best) + "?";
}

bool TakesValue(Kind kind) { return kind == Kind::kSymbolValue || kind == Kind::kToolValue; }

std::string Shown(std::string_view text) {
  constexpr std::size_t kLongest = 40;
  std::string shown;
  for (char ch : text.substr(0, kLongest)) {
    shown += std::isprint(static_cast<unsigned char>(ch)) ? ch : '?';
  }
  if (text.size() > kLongest) shown += "...";
  return "'" + shown + "'";
}

// One option with its value (empty and `hasValue` false for a bare flag).
std::string Apply(const OptionEntry& entry, bool hasValue, const std::string& value, CommandLine& line) {
  const std::string name = "--" + std::string(entry.name);
  if (entry.kind == Kind::kSymbolValue) {
    line.symbolOptions.emplace_back(entry.name, value);
    return {};
  }
  if (entry.kind == Kind::kSymbolFlag) {
    line.symbolOptions.emplace_back(entry.name, hasValue ? value : "true");
    return {};
  }
  if (entry.kind == Kind::kToolFlag) {
    if (entry.name == "info") {
      const std::string style = Lower(value);
      if (!hasValue || style == "text") {
        line.info = InfoStyle::kText;
      } else if (style == "json") {
        line.info = InfoStyle::kJson;
      } else if (style == "codewords") {
        line.info = InfoStyle::kCodewords;
      } else if (style == "modules") {
        line.info = InfoStyle::kModules;
      } else {
        return "--info: " + Shown(value) + " is not text, json, codewords or modules";
      }
      return {};
    }
    if (hasValue) return name + " takes no value";
    if (entry.name == "batch-nul") line.batchNul = true;
    if (entry.name == "verify") line.verify = true;
    if (entry.name == "quiet") line.quiet = true;
    if (entry.name == "help") line.help = true;
    if (entry.name == "version") line.version = true;
    return {};
  }
  if (entry.name == "output") line.output = value;
  if (entry.name == "input") line.input = value;
  if (entry.name == "batch") line.batch = value;
  if (entry.name == "format") {
    line.format = Lower(value);
    constexpr std::string_view kFormats[] = {"bmp", "png", "svg", "wmf", "emf"};
    if (std::find(std::begin(kFormats), std::end(kFormats), line.format) == std::end(kFormats)) {
      return "--format: " + Shown(value) + " is not bmp, png, svg, wmf or emf";
    }
  }
  if (entry.name == "jobs") {
    int jobs = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), jobs);
    constexpr int kMostJobs = 1024;
    if (error != std::errc() || end != value.data() + value.size() || jobs < 1 || jobs > kMostJobs) {
      return "--jobs: " + Shown(value) + " is not a whole number from 1 to " + std::to_string(kMostJobs);
    }
    line.jobs = jobs;
  }
  if (value.empty() && entry.name != "format" && entry.name != "jobs") return name + " needs a name, not ''";
  return {};
}

}  // namespace

std::string ParseCommandLine(int argc, char** argv, CommandLine& line) {
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (optionsEnded || argument == "-" || argument.size() < 2 || argument[0] != '-') {
      line.messages.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (argument.starts_with("--")) {
      const std::size_t equals = argument.find('=');
      const std::string name = argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
      const OptionEntry* entry = FindLong(name);
      if (entry == nullptr) return "unknown option --" + name + Suggestion(name);
      const bool hasValue = equals != std::string::npos;
      std::string value = hasValue ? argument.substr(equals + 1) : std::string();
      if (TakesValue(entry->kind) && !hasValue) {
        if (i + 1 >= argc) {
          return "--" + std::string(entry->name) + " needs a value" +
                 (entry->value.empty() ? std::string() : " (" + std::string(entry->value) + ")");
        }
        value = argv[++i];
      }
      if (std::string error = Apply(*entry, hasValue || TakesValue(entry->kind), value, line); !error.empty()) {
        return error;
      }
      continue;
    }
    // Short options: flags may be grouped (-cq); a value follows its letter
    // directly (-ox.png) or as the next argument.
    for (std::size_t at = 1; at < argument.size(); ++at) {
      const OptionEntry* entry = FindShort(argument[at]);
      if (entry == nullptr) return "unknown option " + Shown(std::string("-") + argument[at]);
      if (!TakesValue(entry->kind)) {
        if (std::string error = Apply(*entry, false, "", line); !error.empty()) return error;
        continue;
      }
      std::string value = argument.substr(at + 1);
      if (value.empty()) {
        if (i + 1 >= argc) {
          return "-" + std::string(1, entry->shortName) + " needs a value (" + std::string(entry->value) + ")";
        }
        value = argv[++i];
      }
      if (std::string error = Apply(*entry, true, value, line); !error.empty()) return error;
      break;
    }
  }
  return {};
}

std::string HelpText() {
  std::string text =
      "Usage: pdf417 [OPTION]... [MESSAGE] -o FILE\n"
      "       pdf417 [OPTION]... --batch FILE -o PATTERN\n"
      "       pdf417 [OPTION]... --macro [MESSAGE] -o PATTERN\n"
      "Draws a PDF417 bar code of MESSAGE (else of --input, else of standard input)\n"
      "as a BMP, PNG, SVG, WMF or EMF picture; every byte is encoded as it stands.\n"
      "By default the picture is the symbol and its quiet zone, whatever its length.\n"
      "\n"
      "Options:\n";
  for (const OptionEntry& entry : Options()) {
    std::string left = "  ";
    left += entry.shortName != 0 ? std::string("-") + entry.shortName + ", " : std::string("    ");
    // Appended piece by piece: "--" + std::string(...) makes GCC 12 warn of
    // an overlapping copy that cannot happen (-Wrestrict).
    left += "--";
    left += entry.name;
    if (!entry.value.empty()) {
      left += ' ';
      left += entry.value;
    }
    constexpr std::size_t kColumn = 30;
    if (left.size() + 1 > kColumn) {
      text += left + "\n" + std::string(kColumn, ' ');
    } else {
      text += left + std::string(kColumn - left.size(), ' ');
    }
    text += entry.help;
    if (!entry.defaultValue.empty()) {
      text += " (";
      text += entry.defaultValue;
      text += ')';
    }
    text += '\n';
  }
  text +=
      "\n"
      "Keywords are case-insensitive. In a --batch pattern, {n} is the line's number\n"
      "({n:06} zero-padded to 6 digits) and {line} a file-name-safe form of its text.\n"
      "With --macro, a message too long for one symbol is spread over as many as it\n"
      "needs (99,999 at most), read as a stream; {n} numbers them from 1.\n"
      "\n"
      "Exit status: 0 written, 1 bad usage, 2 the data cannot be encoded as asked,\n"
      "3 input or output failed, 4 verification failed.\n"
      "\n"
      "Examples:\n"
      "  pdf417 'Hello, world' -o hello.png\n"
      "  pdf417 -e 5 --columns 6 --dpi 600 -x 0.05 -i label.txt -o label.bmp --info\n"
      "  pdf417 --size 600x300 --orientation 90 --frame solid 'Turned' -o turned.svg\n"
      "  printf 'one\\ntwo\\n' | pdf417 --batch - -o 'label-{n:03}.png' --verify\n"
      "  find . -print0 | pdf417 --batch - --batch-nul -o 'code-{n}.png' -j 4\n"
      "  pdf417 --macro -i data.tar --macro-file-name data.tar -o 'part-{n:03}.png'\n";
  return text;
}

}  // namespace pdf417::tool
