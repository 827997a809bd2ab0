// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// Runs the command-line tool on any arguments and any standard input. The
// input is split at zero bytes: the first piece is standard input, the others
// are the arguments. The tool works in the scratch folder, and every file it
// leaves there must be a whole file of the format it claims.
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "output_checks.h"
#include "run_tool.h"

namespace pdf417::fuzz {
namespace {

constexpr char kInputFile[] = "message.txt";  // for --input
constexpr char kInputText[] = "from a file";

// Numbers of four digits or more could ask for pictures of gigabytes; such
// inputs are not run (the sizes themselves are the fault-injection test's).
bool AsksForLargeNumbers(const std::string& argument) {
  std::size_t digits = 0;
  for (std::size_t i = 0; i < argument.size(); ++i) {
    digits = std::isdigit(static_cast<unsigned char>(argument[i])) ? digits + 1 : 0;
    if (digits >= 4) return true;
    const bool hex = (argument[i] == 'x' || argument[i] == 'X') && i > 0 && argument[i - 1] == '0';
    if (hex && argument.size() - i > 2 && std::isxdigit(static_cast<unsigned char>(argument[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(argument[i + 2])) &&
        i + 3 < argument.size() && std::isxdigit(static_cast<unsigned char>(argument[i + 3]))) {
      return true;
    }
  }
  return false;
}

// Small numbers can still ask for huge pictures: centimetres of module, a tall
// ratio, a high resolution. Those settings are kept modest so that a run
// stays in milliseconds; the C API's fuzzer and the tests cover the sizes.
bool AsksForLargePicture(const std::vector<std::string>& arguments) {
  auto lower = [](std::string text) {
    for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
  };
  auto tooLarge = [](char option, const std::string& value) {
    const double number = std::atof(value.c_str());
    switch (option) {
      case 'x': return number > 0.3;   // centimetres of module
      case 'r': return number > 20;    // row height in modules
      case 'd': return number > 400;   // dots per inch
      case 'm': return number > 8;     // module width in pixels
      case 'h': return number > 40;    // row height in pixels
      case 'q': return number > 20;    // quiet zone in modules
      default: return false;
    }
  };
  // Long names and the short options that take a value, by the letter of the check.
  static const std::pair<const char*, char> kLong[] = {{"--x-dimension", 'x'}, {"--ratio", 'r'},
                                                        {"--dpi", 'd'},         {"--module-width", 'm'},
                                                        {"--row-height", 'h'},  {"--quiet-zone", 'q'}};
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string a = lower(arguments[i]);
    const std::string next = i + 1 < arguments.size() ? arguments[i + 1] : "";
    if (a.starts_with("--")) {
      for (const auto& [name, check] : kLong) {
        if (a == name && tooLarge(check, next)) return true;
        if (a.starts_with(std::string(name) + "=") && tooLarge(check, a.substr(std::strlen(name) + 1))) return true;
      }
    } else if (a.size() > 1 && a[0] == '-') {
      for (std::size_t j = 1; j < a.size(); ++j) {
        if (std::strchr("oifbjes", a[j]) != nullptr) break;  // takes the rest as its value
        if (a[j] == 'x' || a[j] == 'r') {
          const std::string value = j + 1 < a.size() ? a.substr(j + 1) : next;
          if (tooLarge(a[j], value)) return true;
          break;
        }
      }
    }
  }
  return false;
}

// As the tool and the C API read a name: a dot that starts it makes a hidden
// name (".png"), not an extension.
std::string Extension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  std::string extension = dot == std::string::npos || dot == 0 ? "" : name.substr(dot + 1);
  for (char& ch : extension) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return extension;
}

// PNG and SVG come whole from their writers or not at all: a PNG from its
// signature to its IEND chunk, an SVG from its first tag to its last.
bool IsWholePng(const std::vector<std::uint8_t>& bytes) {
  static const std::string kSignature("\x89PNG\r\n\x1a\n", 8);
  static const std::string kEnd("IEND\xae\x42\x60\x82", 8);
  const std::string text(bytes.begin(), bytes.end());
  return text.starts_with(kSignature) && text.ends_with(kEnd);
}

bool IsWholeSvg(const std::vector<std::uint8_t>& bytes) {
  std::string text(bytes.begin(), bytes.end());
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  return (text.starts_with("<?xml") || text.starts_with("<svg")) && text.ends_with("</svg>");
}

// Whether the arguments may name the format: --format, or -f alone or among
// combined short flags.
bool MayNameFormat(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    if (argument.starts_with("--f")) return true;
    if (argument.size() > 1 && argument[0] == '-' && argument[1] != '-' &&
        argument.find('f') != std::string::npos) {
      return true;
    }
  }
  return false;
}

}  // namespace

int FuzzTool(const std::uint8_t* data, std::size_t size) {
  static const bool prepared = [] {
    if (chdir(ScratchFolder().c_str()) != 0) Violated("cannot enter the scratch folder");
    return true;
  }();
  (void)prepared;
  EmptyScratchFolder();
  std::ofstream(kInputFile) << kInputText;

  std::vector<std::string> pieces(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      if (pieces.size() == 40) break;
      pieces.emplace_back();
    } else {
      pieces.back().push_back(static_cast<char>(data[i]));
    }
  }
  std::istringstream input(pieces[0]);
  std::vector<std::string> arguments(pieces.begin() + 1, pieces.end());
  if (AsksForLargePicture(arguments)) return -1;
  for (std::string& argument : arguments) {
    if (AsksForLargeNumbers(argument)) return -1;
    // Threads by the hundred only slow the fuzzer down; the batch's own
    // tests run its pool.
    if (argument.starts_with("-j") || argument.starts_with("--j")) return -1;
    // Paths stay inside the scratch folder, and no name looks like the
    // writer's hidden temporaries.
    for (char& ch : argument) ch = ch == '/' ? '_' : ch;
    if (argument.starts_with(".")) argument.insert(0, "n");
  }

  std::vector<char*> argv;
  std::string program = "pdf417";
  argv.push_back(program.data());
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::ostringstream out, err;
  const int status = RunTool(static_cast<int>(argv.size() - 1), argv.data(), input, out, err);

  if (status != 0 && err.str().empty() && out.str().empty()) {
    Violated("the tool failed with status " + std::to_string(status) + " and said nothing");
  }
  if (const auto leftover = LeftoverTemporary()) Violated("the tool left " + *leftover);
  const bool formatNamed = MayNameFormat(arguments);
  for (const auto& entry : std::filesystem::directory_iterator(ScratchFolder())) {
    const std::string name = entry.path().filename().string();
    const auto bytes = ReadRegularFile(entry.path().string());
    if (!bytes) continue;
    if (name == kInputFile && std::string(bytes->begin(), bytes->end()) == kInputText) continue;
    const std::string extension = Extension(name);
    if (IsWholePng(*bytes) || IsWholeSvg(*bytes)) {
      const bool named = extension == (IsWholePng(*bytes) ? "png" : "svg");
      if (!formatNamed && !named) Violated("the tool wrote " + name + " in another format");
      continue;
    }
    const auto format = SniffFormat(*bytes);
    if (!format) Violated("the tool wrote " + name + ", which is none of its formats");
    if (const std::string problem = CheckAs(*format, *bytes); !problem.empty()) {
      Violated("the tool wrote a broken " + name + ": " + problem);
    }
    const FileFormat claimed = extension == "wmf" ? FileFormat::kWmf
                               : extension == "emf" ? FileFormat::kEmf
                                                    : FileFormat::kBmp;
    if (!formatNamed && (*format != claimed || extension == "png" || extension == "svg")) Violated("the tool wrote " + name + " in another format");
  }
  return 0;
}

}  // namespace pdf417::fuzz
