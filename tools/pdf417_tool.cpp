// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The command-line tool: a thin layer over the C API. The symbol's options go
// to pdf417_options_set by name, so the tool and the library never disagree.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <pdf417/pdf417.h>

#include "batch.h"
#include "command_line.h"
#include "macro.h"
#include "output_pattern.h"
#include "progress.h"
#include "read_input.h"
#include "run_tool.h"
#include "symbol_job.h"
#include "verify.h"

namespace pdf417 {
namespace {

using namespace tool;

struct OptionsDeleter {
  void operator()(pdf417_options* options) const { pdf417_options_free(options); }
};

std::string Lower(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return text;
}

// An option's value as the library holds it, for the tool's own decisions.
std::string OptionValue(const pdf417_options* options, const char* name) {
  char value[256] = "";
  pdf417_options_get(options, name, value, sizeof value);
  return value;
}

std::string Upper(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return text;
}

// " as UTF-8 text" when a charset turns the message into text, else "".
std::string AsText(const tool::CommandLine& line) {
  std::string charset;
  for (const auto& [name, value] : line.symbolOptions) {
    if (Lower(name) == "charset") charset = Lower(value);
  }
  return charset.empty() || charset == "none" ? "" : " as UTF-8 text";
}

// Whether the stream is the process's own, on a terminal.
bool IsTerminal(const std::ios& stream, const std::ios& standard, int fd) {
  return &stream == &standard && isatty(fd) == 1;
}

// Whether the input is standard input on a terminal, read through std::cin
// or through a buffer of its descriptor.
bool IsTerminalInput(const std::istream& input) {
  if (const auto* buffer = dynamic_cast<const InputBuffer*>(input.rdbuf())) {
    return buffer->fd() == STDIN_FILENO && isatty(STDIN_FILENO) == 1;
  }
  return IsTerminal(input, std::cin, STDIN_FILENO);
}

// "cannot read NAME: why", for a stream whose read failed.
std::string CannotRead(const std::string& name, const std::istream& in) {
  const std::string why = ReadFailure(in);
  return "cannot read " + name + (why.empty() ? std::string() : ": " + why);
}

}  // namespace

// main() only hands over its streams, so that tests and fuzzers run the whole
// tool in their own process.
int RunTool(int argc, char** argv, std::istream& input, std::ostream& out, std::ostream& err) {
  auto fail = [&err](int status, const std::string& message) {
    err << "pdf417: " << message << "\n";
    return status;
  };
  auto usage = [&err](const std::string& message) {
    err << "pdf417: " << message << "\nTry 'pdf417 --help' for more.\n";
    return static_cast<int>(kExitUsage);
  };

  CommandLine line;
  if (const std::string error = ParseCommandLine(argc, argv, line); !error.empty()) {
    // A message that starts with a dash reads as options.
    if (error.starts_with("unknown option ") && error.find("did you mean") == std::string::npos) {
      return usage(error + "; a message that starts with '-' goes after --");
    }
    return usage(error);
  }
  if (line.help) {
    out << HelpText();
    return kExitWritten;
  }
  if (line.version) {
    out << "pdf417 " << pdf417_version() << "\n";
    return kExitWritten;
  }

  // The options go to the library first, which has the last word on every
  // value; a bad one is reported below, in its turn.
  const std::unique_ptr<pdf417_options, OptionsDeleter> options(pdf417_options_new());
  if (!options) return fail(kExitInputOutput, "out of memory");
  std::string optionError;
  for (const auto& [name, value] : line.symbolOptions) {
    if (const int code = pdf417_options_set(options.get(), name.c_str(), value.c_str()); code != PDF417_OK) {
      // The library's message names the option and what it takes.
      optionError = code == PDF417_ERROR_UNKNOWN_OPTION ? "unknown option --" + name
                                                        : "--" + std::string(pdf417_last_error());
      break;
    }
  }

  // Everything that can be told from the command line is told before any
  // input is read.
  const bool batch = !line.batch.empty();
  const bool macro = optionError.empty() && OptionValue(options.get(), "macro") == "true";
  if (macro && batch) {
    return usage("--macro and --batch do not go together: a batch makes a symbol of each line, --macro a sequence "
                 "of one message");
  }
  if (line.messages.size() > 1) {
    std::string hint;
    for (const auto& [name, value] : line.symbolOptions) {
      if (name == "size" && value.find_first_of("xX") == std::string::npos) hint = "; --size takes WxH, as 600x300";
    }
    return usage("one message only, but " + std::to_string(line.messages.size()) +
                 " were given: quote a message with spaces" + hint);
  }
  const int sources = static_cast<int>(line.messages.size()) + (line.input.empty() ? 0 : 1) + (batch ? 1 : 0);
  if (sources > 1) return usage("give the message once: as an argument, with --input or with --batch");
  if (line.output.empty()) return usage("no output: give -o FILE (- for standard output)");
  if (line.batchNul && !batch) return usage("--batch-nul goes with --batch");
  if (line.jobs > 0 && !batch) return usage("--jobs goes with --batch");
  if (line.verify && !CanVerify()) {
    return usage("--verify: this build cannot verify, as it was built without zxing-cpp");
  }

  // Outside a batch or a sequence the name is taken as it stands, braces and all.
  const bool numbered = batch || macro;
  std::string patternText;
  for (char ch : line.output) {
    patternText += ch;
    if (!numbered && (ch == '{' || ch == '}')) patternText += ch;
  }
  OutputPattern pattern;
  if (const std::string error = pattern.Parse(patternText); !error.empty()) return usage(error);
  if (macro && pattern.HasLine()) {
    return usage("{line} names a batch's files by their message; with --macro, -o numbers the symbols with {n}");
  }
  if (batch && line.output == "-") return usage("--batch writes files: -o needs a pattern such as 'label-{n}.png'");
  if (batch && !pattern.HasPlaceholder()) {
    return usage("with --batch, -o needs {n} or {line} in the name, or each symbol would overwrite the last");
  }
  std::string format = line.format;
  std::string formatWarning;
  if (format.empty()) {
    if (line.output == "-") return usage("writing to standard output: name the format with --format");
    // The library's reading of the name, so that the tool writes what the
    // name says; a name without an extension is a BMP.
    const char* named = nullptr;
    if (pdf417_format_from_path(line.output.c_str(), &named) != PDF417_OK) {
      return usage("cannot tell the format of " + line.output + ": use .bmp, .png, .svg, .wmf or .emf, or --format");
    }
    format = named != nullptr ? named : "bmp";
    if (named == nullptr) {
      formatWarning = line.output + " has no extension: it is written as BMP; --format or an extension names another";
    }
  } else if (line.output != "-") {
    // --format wins over the name, as the C API has it, but not silently.
    const char* named = nullptr;
    if (pdf417_format_from_path(line.output.c_str(), &named) == PDF417_OK && named != nullptr &&
        Lower(format) != named) {
      formatWarning = line.output + " is written as " + Upper(format) + ", as --format asks, not as its name says";
    }
  }
  if (!optionError.empty()) return usage(optionError);
  // A picture's bytes would garble the terminal; SVG is text.
  if (line.output == "-" && Lower(format) != "svg" && IsTerminal(out, std::cout, STDOUT_FILENO)) {
    return usage("standard output is a terminal: give -o FILE, send it to a pipe or a file, or --format svg");
  }
  if (!formatWarning.empty() && !line.quiet) err << "pdf417: warning: " << formatWarning << "\n";

  if (line.output != "-") {
    // A pattern's folder is known when no placeholder stands in it.
    const std::string& fixed = pattern.HasPlaceholder() ? pattern.Prefix() : line.output;
    if (fixed.find('/') != std::string::npos || line.output.find('/') == std::string::npos) {
      // A pattern's own name is not known yet, only the folder it goes in.
      const std::string path = pattern.HasPlaceholder() ? fixed + "{n}" : fixed;
      if (const std::string error = FolderProblem(path, line.output); !error.empty()) {
        return fail(kExitInputOutput, error);
      }
    }
  }

  JobSettings job;
  job.options = options.get();
  job.format = format;
  job.verify = line.verify;
  job.allowEmpty = OptionValue(options.get(), "allow-empty") == "true";
  job.ecLevelAuto = OptionValue(options.get(), "ec-level") == "auto";
  // Whether a size was asked for, not what it came to: the defaults' own
  // rounding of the X dimension is no surprise worth a warning.
  for (const auto& [name, value] : line.symbolOptions) {
    if (Lower(name) == "x-dimension" || Lower(name) == "dpi") job.physicalSizeAsked = true;
  }
  job.info = line.info;

  if (macro) {
    MacroSettings settings;
    settings.job = job;
    settings.job.numberName = "symbol";
    settings.job.inSequence = true;
    settings.pattern = pattern;
    settings.quiet = line.quiet;
    settings.progress = !line.quiet && IsTerminal(err, std::cerr, STDERR_FILENO);
    if (settings.progress) settings.columns = TerminalColumns(STDERR_FILENO);
    std::istringstream argument;
    InputBuffer fileBuffer(-1);
    std::istream file(&fileBuffer);
    std::istream* source = &input;
    std::string name = "standard input";
    if (!line.messages.empty()) {
      argument.str(line.messages[0]);
      source = &argument;
      name = "the message";
    } else if (!line.input.empty() && line.input != "-") {
      if (!fileBuffer.Open(line.input)) {
        return fail(kExitInputOutput, "cannot read " + line.input + ": " + std::strerror(errno));
      }
      source = &file;
      name = line.input;
    } else if (!line.quiet && IsTerminalInput(input)) {
      err << "pdf417: reading the message" << AsText(line) << " from the terminal; end it with Ctrl-D\n";
    }
    RereadableInput reader(*source, name);
    return RunMacro(settings, reader, out, err);
  }

  if (batch) {
    BatchSettings settings;
    settings.job = job;
    settings.pattern = pattern;
    settings.jobs = line.jobs > 0 ? line.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    settings.quiet = line.quiet;
    settings.progress = !line.quiet && IsTerminal(err, std::cerr, STDERR_FILENO);
    if (settings.progress) settings.columns = TerminalColumns(STDERR_FILENO);
    InputBuffer fileBuffer(-1);
    std::istream file(&fileBuffer);
    std::istream* source = &input;
    if (line.batch == "-" && !line.quiet && IsTerminalInput(input)) {
      err << "pdf417: reading the messages" << AsText(line) << " from the terminal, one a line; end them with Ctrl-D\n";
    }
    if (line.batch != "-") {
      if (!fileBuffer.Open(line.batch)) {
        return fail(kExitInputOutput, "cannot read " + line.batch + ": " + std::strerror(errno));
      }
      struct stat info{};
      if (fstat(fileBuffer.fd(), &info) == 0 && S_ISREG(info.st_mode)) {
        settings.totalBytes = static_cast<std::uint64_t>(info.st_size);
      }
      source = &file;
    }
    settings.inputName = line.batch == "-" ? "standard input" : line.batch;
    // The pictures in flight hold no more pixels together than one may alone.
    PixelBudget budget(std::stoull(OptionValue(options.get(), "max-pixels")));
    settings.job.pixelsInFlight = &budget;
    RecordReader reader(*source, line.batchNul ? '\0' : '\n');
    return RunBatch(settings, reader, out, err);
  }

  std::vector<std::uint8_t> message;
  if (!line.messages.empty()) {
    message.assign(line.messages[0].begin(), line.messages[0].end());
  } else {
    InputBuffer fileBuffer(-1);
    std::istream file(&fileBuffer);
    std::istream* source = &input;
    std::string name = "standard input";
    if (!line.input.empty() && line.input != "-") {
      if (!fileBuffer.Open(line.input)) {
        return fail(kExitInputOutput, "cannot read " + line.input + ": " + std::strerror(errno));
      }
      source = &file;
      name = line.input;
    } else if (!line.quiet && IsTerminalInput(input)) {
      err << "pdf417: reading the message" << AsText(line) << " from the terminal; end it with Ctrl-D\n";
    }
    const ReadStatus read = ReadMessage(*source, message);
    if (read == ReadStatus::kFailed) return fail(kExitInputOutput, CannotRead(name, *source));
    if (read == ReadStatus::kTooLong) {
      return fail(kExitNotEncodable, name + " holds more than the " + std::to_string(PDF417_MAX_DATA) +
                                         " bytes that any symbol can hold; --macro spreads it over a sequence");
    }
  }
  if (message.size() > PDF417_MAX_DATA) {
    return fail(kExitNotEncodable, "the message of " + std::to_string(message.size()) + " bytes is longer than the " +
                                       std::to_string(PDF417_MAX_DATA) +
                                       " that any symbol can hold; --macro spreads it over a sequence");
  }

  const std::string path = pattern.Expand(1, message);
  JobResult result = RunJob(job, message, path, 0);
  if (!line.quiet) {
    for (const std::string& warning : result.warnings) err << "pdf417: warning: " << warning << "\n";
  }
  if (!result.bytes.empty()) {
    errno = 0;  // what the stream's failed write left, if it was that
    out.write(reinterpret_cast<const char*>(result.bytes.data()), static_cast<std::streamsize>(result.bytes.size()));
    out.flush();
    if (!out) {
      return fail(kExitInputOutput,
                  "cannot write to standard output" + (errno != 0 ? ": " + std::string(std::strerror(errno)) : ""));
    }
  }
  if (result.status != kExitWritten) return fail(result.status, result.error);
  // The picture holds standard output; the description then goes with the warnings.
  (path == "-" ? err : out) << result.info;
  return kExitWritten;
}

}  // namespace pdf417
