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

// Turns the arguments into a CommandLine and prints the help from the same table. ParseCommandLine
// splits each argument into a name and a value, finds the name's row through FindLong or
// FindShort, and passes both to Apply, which stores the result by the row's Kind. The symbol's
// options are only queued as text for the library; the tool's own are checked and stored in fields
// here. Errors travel back as strings, "" meaning none, and the first one ends the parse, leaving
// in the CommandLine whatever came before it.
enum class Kind {
  kSymbolValue,  // --name VALUE, handed to pdf417_options_set
  kSymbolFlag,   // --name, or --name=true|false, handed on as "true" or the value
  // Needs a value, after '=' or as the next argument; Apply checks it and stores it in a field.
  kToolValue,
  // Never takes the next argument. A value can come only after '=', and Apply refuses it for every
  // flag but --info.
  kToolFlag,
};

// One row serves the lookups, the dispatch in Apply and the help text, so a new symbol option
// needs just a row, while a new tool option also needs its line in Apply.
struct OptionEntry {
  char shortName;  // 0 for none
  std::string_view name;
  Kind kind;
  // Empty for flags. It is also quoted when a value is missing, as in "--jobs needs a value (N)".
  std::string_view value;  // the value's placeholder in --help
  std::string_view help;
};

// The symbol's options are the C API's own names; the API checks their values.
constexpr OptionEntry kOptions[] = {
    {'o', "output", Kind::kToolValue, "FILE", "the file to write (- standard output), or pattern"},
    {'i', "input", Kind::kToolValue, "FILE", "read the message from FILE (- standard input)"},
    {'f', "format", Kind::kToolValue, "FMT", "bmp, png, svg, wmf or emf (default: the name's)"},
    {'b', "batch", Kind::kToolValue, "FILE", "a symbol for each line of FILE (- standard input)"},
    {0, "batch-nul", Kind::kToolFlag, "", "--batch records end with a zero byte, not \\n"},
    {'j', "jobs", Kind::kToolValue, "N", "encode on N threads (default: one a core)"},
    {0, "verify", Kind::kToolFlag, "", "decode each picture, compare it with the message"},
    {0, "info", Kind::kToolFlag, "", "print the layout (--info=json for scripts)"},
    {'q', "quiet", Kind::kToolFlag, "", "no warnings, no progress, no summary"},
    {0, "allow-empty", Kind::kToolFlag, "", "draw an empty message instead of refusing it"},
    {0, "macro", Kind::kSymbolFlag, "", "a sequence of symbols for a long message ({n})"},
    {0, "macro-file-id", Kind::kSymbolValue, "DIGITS", "the sequence's ID, groups of 3 digits (auto)"},
    {0, "macro-file-name", Kind::kSymbolValue, "NAME", "a file name carried in every symbol"},
    {0, "macro-segment-count", Kind::kSymbolValue, "BOOL", "the count in every symbol, true or false (true)"},
    {'e', "ec-level", Kind::kSymbolValue, "0..8|auto", "error correction, 2^(L+1) codewords (auto)"},
    {0, "columns", Kind::kSymbolValue, "1..30|auto", "data columns, widened if need be (auto)"},
    {0, "min-rows", Kind::kSymbolValue, "3..90", "fewest rows (3)"},
    {'c', "compact", Kind::kSymbolFlag, "", "compact form: no right row indicator, short stop"},
    {0, "compaction", Kind::kSymbolValue, "MODE", "auto, text, numeric or byte (auto)"},
    {0, "charset", Kind::kSymbolValue, "SET|auto", "UTF-8 text written in SET with its ECI (none)"},
    {0, "eci", Kind::kSymbolValue, "N|none", "an ECI 0..811799 before the bytes as they are"},
    {0, "eci-for-ascii", Kind::kSymbolValue, "BOOL", "the charset's ECI for ASCII text too (false)"},
    {0, "orientation", Kind::kSymbolValue, "DEG", "0, 90, 180 or 270, counter-clockwise (0)"},
    {0, "frame", Kind::kSymbolValue, "STYLE", "none, dashed or solid, at the image's edge"},
    {0, "bar-color", Kind::kSymbolValue, "#RRGGBB", "bar colour (#000000)"},
    {0, "background-color", Kind::kSymbolValue, "#RRGGBB", "background colour (#FFFFFF)"},
    {'s', "size", Kind::kSymbolValue, "WxH|auto", "image size in pixels (auto: symbol, quiet zone)"},
    {0, "quiet-zone", Kind::kSymbolValue, "N", "modules of space around the symbol (2)"},
    {'x', "x-dimension", Kind::kSymbolValue, "CM", "module width in centimetres (0.07)"},
    {0, "dpi", Kind::kSymbolValue, "N", "resolution in dots per inch (96)"},
    {0, "module-width", Kind::kSymbolValue, "PX", "module width in whole pixels, instead of -x"},
    {0, "row-height", Kind::kSymbolValue, "PX", "row height in whole pixels, instead of --ratio"},
    {'r', "ratio", Kind::kSymbolValue, "Y", "row height in module widths (3)"},
    {'h', "help", Kind::kToolFlag, "", "this text"},
    {'V', "version", Kind::kToolFlag, "", "the version"},
};

// The cast to unsigned char matters: std::tolower is undefined for the negative values that bytes
// above 127 have where char is signed.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return lower;
}

// Only the argument is lowered, so the names in the table must stay lower case. The whole name
// must match: --EC-Level finds ec-level, but --out does not find output.
const OptionEntry* FindLong(std::string_view name) {
  const std::string lower = Lower(name);
  for (const OptionEntry& entry : kOptions) {
    if (entry.name == lower) return &entry;
  }
  return nullptr;
}

// Case counts here, unlike in FindLong: -V is the version and -v is unknown.
const OptionEntry* FindShort(char name) {
  for (const OptionEntry& entry : kOptions) {
    if (entry.shortName != 0 && entry.shortName == name) return &entry;
  }
  return nullptr;
}

// Whether the C API knows an option of this name: it tells an unknown name
// from a bad value.
bool IsLibraryOption(const std::string& name) {
  // A throwaway set of options, so that the probing leaves nothing behind in the real one. If it
  // cannot be allocated, the name counts as unknown.
  pdf417_options* probe = pdf417_options_new();
  // The empty value may well be refused; any answer other than "unknown option" proves that the
  // name exists.
  const bool known = probe != nullptr && pdf417_options_set(probe, name.c_str(), "") != PDF417_ERROR_UNKNOWN_OPTION;
  pdf417_options_free(probe);
  return known;
}

// Decides whether the parser may consume the next argument, so a wrong Kind in the table would
// swallow a message or leave a value behind as one.
bool TakesValue(Kind kind) { return kind == Kind::kSymbolValue || kind == Kind::kToolValue; }

// Quotes user text for an error message. Unprintable bytes become '?', so control characters do
// not reach the terminal, and a text over 40 bytes is cut there and marked with "...".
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
    // The pair owns a copy of the name, which it must: for an unlisted option, entry.name points
    // into a string that lives for one turn of the parser's loop.
    line.symbolOptions.emplace_back(entry.name, value);
    return {};
  }
  if (entry.kind == Kind::kSymbolFlag) {
    // A bare --macro is queued as "true"; --macro=false hands on "false" for the library to judge.
    line.symbolOptions.emplace_back(entry.name, hasValue ? value : "true");
    return {};
  }
  if (entry.kind == Kind::kToolFlag) {
    // The one tool flag with an optional value, which has to be attached: --info=json works, but
    // in "--info json" the second word is taken as a message.
    if (entry.name == "info") {
      const std::string style = Lower(value);
      if (!hasValue || style == "text") {
        line.info = InfoStyle::kText;
      } else if (style == "json") {
        line.info = InfoStyle::kJson;
      } else {
        return "--info: " + Shown(value) + " is not text or json";
      }
      return {};
    }
    if (hasValue) return name + " takes no value";
    // The chain has no final else: a tool flag added to the table without a line here would be
    // accepted and do nothing.
    if (entry.name == "batch-nul") line.batchNul = true;
    if (entry.name == "verify") line.verify = true;
    if (entry.name == "quiet") line.quiet = true;
    if (entry.name == "allow-empty") line.allowEmpty = true;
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
    // The value is already lowered, so PNG passes as png. An empty value matches nothing and is
    // refused here too.
    if (std::find(std::begin(kFormats), std::end(kFormats), line.format) == std::end(kFormats)) {
      return "--format: " + Shown(value) + " is not bmp, png, svg, wmf or emf";
    }
  }
  if (entry.name == "jobs") {
    int jobs = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), jobs);
    constexpr int kMostJobs = 1024;
    // All of the text must be consumed, so "4x" fails although from_chars reads a 4 from it. Empty
    // and overflowing values come back as errors, and 0 is refused because in CommandLine it
    // stands for "not given".
    if (error != std::errc() || end != value.data() + value.size() || jobs < 1 || jobs > kMostJobs) {
      return "--jobs: " + Shown(value) + " is not a whole number from 1 to " + std::to_string(kMostJobs);
    }
    line.jobs = jobs;
  }
  // In CommandLine an empty output, input or batch means that the option was absent, so an empty
  // value must not pass as given.
  if (value.empty() && entry.name != "format" && entry.name != "jobs") return name + " needs a name, not ''";
  return {};
}

}  // namespace

std::string ParseCommandLine(int argc, char** argv, CommandLine& line) {
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // A lone "-" and an empty argument are messages, as is everything after "--". The "--" itself
    // is dropped.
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
      // Only the first '=' splits, so a value may contain more of them. For --ec-level=5 it stands
      // at index 10, and the 8 characters from index 2 are the name.
      const std::string name = argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
      const OptionEntry* entry = FindLong(name);
      // A name the tool does not list is still offered to the C API, which
      // says whether it knows it: options it gains reach the tool unchanged.
      const OptionEntry unlisted{0, name, Kind::kSymbolValue, "", ""};
      if (entry == nullptr) {
        if (!IsLibraryOption(name)) return "unknown option --" + name;
        // Its name views the local string above, so the entry must not outlive this turn of the
        // loop. With the kind kSymbolValue, an unlisted option always needs a value.
        entry = &unlisted;
      }
      const bool hasValue = equals != std::string::npos;
      std::string value = hasValue ? argument.substr(equals + 1) : std::string();
      if (TakesValue(entry->kind) && !hasValue) {
        if (i + 1 >= argc) {
          return "--" + std::string(entry->name) + " needs a value" +
                 (entry->value.empty() ? std::string() : " (" + std::string(entry->value) + ")");
        }
        // Taken whatever it looks like, even with a leading dash, which is how "--batch -" asks
        // for standard input. The increment keeps it from being parsed again.
        value = argv[++i];
      }
      // A value taken from the next argument counts as given, though there was no '='.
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
      // All that is left of the argument is the value: in -cox.png, c is a flag, and o gets
      // "x.png".
      std::string value = argument.substr(at + 1);
      if (value.empty()) {
        if (i + 1 >= argc) {
          return "-" + std::string(1, entry->shortName) + " needs a value (" + std::string(entry->value) + ")";
        }
        value = argv[++i];
      }
      if (std::string error = Apply(*entry, true, value, line); !error.empty()) return error;
      // The rest of the argument was the value, so its letters must not be read as options.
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
  for (const OptionEntry& entry : kOptions) {
    std::string left = "  ";
    // Four spaces stand in for "-x, ", so the long names line up.
    left += entry.shortName != 0 ? std::string("-") + entry.shortName + ", " : std::string("    ");
    left += "--" + std::string(entry.name);
    if (!entry.value.empty()) left += " " + std::string(entry.value);
    constexpr std::size_t kColumn = 30;
    // At least one space must part the columns. "  -o, --output FILE" is 19 wide and gets 11
    // spaces; --macro-segment-count BOOL comes to 32 with its indent, so its help starts on the
    // next line.
    if (left.size() + 1 > kColumn) {
      text += left + "\n" + std::string(kColumn, ' ');
    } else {
      text += left + std::string(kColumn - left.size(), ' ');
    }
    text += std::string(entry.help) + "\n";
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
