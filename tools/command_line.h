// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace pdf417::tool {

enum class InfoStyle { kNone, kText, kJson, kCodewords, kModules };

// What the command line asks for. The symbol's options are not interpreted
// here: they are kept as (name, text) pairs, in the order given, for
// pdf417_options_set, so that the tool and the C API share one parser.
struct CommandLine {
  std::vector<std::pair<std::string, std::string>> symbolOptions;
  std::vector<std::string> messages;  // positional arguments; more than one is a mistake
  std::string input;                  // -i: a file, "-" for standard input, "" for none
  std::string output;                 // -o: a file or pattern, "-" for standard output
  std::string format;                 // --format, lower case; "" to take it from the name
  std::string batch;                  // --batch: a file, "-" for standard input, "" for none
  bool batchNul = false;
  int jobs = 0;                       // 0: one a core
  bool verify = false;
  bool quiet = false;
  bool allowEmpty = false;
  InfoStyle info = InfoStyle::kNone;
  bool help = false;
  bool version = false;
};

// Fills `line` from the arguments after the program's name; "" when they are
// well formed, else what is wrong, in words for the user.
std::string ParseCommandLine(int argc, char** argv, CommandLine& line);

// The text of --help, lines of at most 79 columns.
std::string HelpText();

}  // namespace pdf417::tool
