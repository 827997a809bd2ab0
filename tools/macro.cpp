// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "macro.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <string>

#include "progress.h"

namespace pdf417::tool {
namespace {

// What the symbol function returns to stop the sequence for a reason of
// its own, which it keeps: no code of the library's.
constexpr int kStopped = -417;

struct Run {
  const MacroSettings& settings;
  RereadableInput& input;
  std::ostream& out;
  std::ostream& err;
  std::optional<ProgressBar> bar{};
  int count = 0;
  std::uint64_t written = 0, failed = 0;
  std::size_t lastFile = 0;  // the number of the last file written, kept or not
  std::size_t firstFailure = 0;
  // Gathers failures that let the sequence go on; stopStatus and stopReason below are set just
  // before kStopped is returned.
  int status = kExitWritten;
  int stopStatus = kExitWritten;
  std::string stopReason{};
  std::string firstPath{}, lastPath{};
  std::set<std::string> toldWarnings{};
};

long ReadInput(void* context, unsigned char* buffer, std::size_t size) {
  return static_cast<Run*>(context)->input.Read(buffer, size);
}

// Turns true for success into the 0 for success of the C callback.
int RewindInput(void* context) { return static_cast<Run*>(context)->input.Rewind() ? 0 : 1; }

std::string Symbols(std::uint64_t n) { return std::to_string(n) + (n == 1 ? " symbol" : " symbols"); }

int TakeSymbol(void* context, const pdf417_symbol* symbol, int index, int count, const unsigned char* data,
               std::size_t size) {
  Run& run = *static_cast<Run*>(context);
  const MacroSettings& settings = run.settings;
  const std::size_t number = static_cast<std::size_t>(index) + 1;
  run.count = count;
  // Known before the first file is written: the count comes from the first
  // reading. The second check is for a sequence of unknown length.
  if (!settings.pattern.HasPlaceholder() && (count > 1 || index > 0)) {
    run.stopStatus = kExitUsage;
    run.stopReason = "the message takes " + (count > 1 ? "a sequence of " + Symbols(count) : "more than one symbol") +
                     ", and the output name has no {n} to number them: give a pattern such as 'part-{n}.png'";
    return kStopped;
  }
  // The bar's fraction is of symbols here: the count stands for the input's size.
  if (settings.progress && !run.bar) run.bar.emplace(run.err, static_cast<std::uint64_t>(count), settings.columns);

  const std::string path = settings.pattern.Expand(number, {});
  const JobResult result = WriteJob(settings.job, symbol, {data, size}, path, number);
  if (result.fileWritten) run.lastFile = number;
  const std::string where = "pdf417: symbol " + std::to_string(number) + ": ";
  const bool speaks = !result.error.empty() || (!settings.quiet && !result.warnings.empty());
  if (speaks && run.bar) run.bar->Finish();
  if (!settings.quiet) {
    // Settings that cause a warning cause it in every symbol: each text once.
    for (const std::string& warning : result.warnings) {
      if (run.toldWarnings.insert(warning).second) run.err << where << "warning: " << warning << "\n";
    }
  }
  if (!result.bytes.empty()) {
    errno = 0;
    run.out.write(reinterpret_cast<const char*>(result.bytes.data()), static_cast<std::streamsize>(result.bytes.size()));
    run.out.flush();
    if (!run.out) {
      run.stopStatus = kExitInputOutput;
      run.stopReason = "cannot write to standard output" + (errno != 0 ? ": " + std::string(std::strerror(errno)) : "");
      return kStopped;
    }
  }
  if (result.status == kExitVerifyFailed) {
    // The file is there; the others are still worth writing and checking.
    run.err << where << result.error << "\n";
    if (run.failed++ == 0) run.firstFailure = number;
    run.status = std::max(run.status, result.status);
  } else if (result.status != kExitWritten) {
    run.stopStatus = result.status;
    run.stopReason = "symbol " + std::to_string(number) + ": " + result.error;
    return kStopped;
  }
  ++run.written;
  if (run.firstPath.empty()) run.firstPath = path;
  run.lastPath = path;
  std::ostream& described = path == "-" ? run.err : run.out;
  if (!result.info.empty() && settings.job.info != InfoStyle::kJson) {
    described << "symbol " << number << (count > 0 ? " of " + std::to_string(count) : std::string()) << ":\n";
  }
  described << result.info;
  if (run.bar) run.bar->Update(run.written, run.failed, number, speaks);
  return 0;
}

}  // namespace

int RunMacro(const MacroSettings& settings, RereadableInput& input, std::ostream& out, std::ostream& err) {
  Run run{settings, input, out, err};
  const int code =
      pdf417_sequence_stream(settings.job.options, ReadInput, RewindInput, &run, TakeSymbol, &run);
  if (run.bar) run.bar->Finish();
  int status = run.status;
  if (code == kStopped) {
    err << "pdf417: " << run.stopReason << "\n";
    status = std::max(status, run.stopStatus);
  } else if (code != PDF417_OK) {
    std::string reason = pdf417_last_error();
    if (code == PDF417_ERROR_CANNOT_READ && !input.error().empty()) reason = input.error();
    if (code == PDF417_ERROR_EMPTY_DATA) reason = "the message is empty; --allow-empty draws an empty symbol";
    err << "pdf417: " << reason << "\n";
    status = std::max(status, StatusOf(code));
  }
  if (code != PDF417_OK && run.lastFile > 0) {
    // Part of a sequence is no use to a reader, and the last of its files may
    // carry the terminator that says it is whole (when the input changed
    // under the second reading): none is kept.
    const std::string of = run.count > 0 ? " of " + std::to_string(run.count) : std::string();
    if (settings.pattern.Prefix() == "-" && !settings.pattern.HasPlaceholder()) {
      err << "pdf417: the sequence is incomplete: " << Symbols(run.written) << of
          << " went to standard output\n";
    } else {
      std::uint64_t kept = 0;
      for (std::size_t number = 1; number <= run.lastFile; ++number) {
        const std::string path = settings.pattern.Expand(number, {});
        if (std::remove(path.c_str()) != 0 && errno != ENOENT) ++kept;
      }
      err << "pdf417: the sequence is incomplete: " << Symbols(run.written) << of << " written, "
          << (kept == 0 ? "and every file of it removed" : std::to_string(kept) + " of its files could not be removed")
          << "\n";
    }
  }
  if (code == PDF417_OK && !settings.quiet) {
    err << "pdf417: " << (run.written == 1 ? "a sequence of one symbol" : "a sequence of " + Symbols(run.written))
        << " written";
    if (run.firstPath != "-") {
      err << ": " << run.firstPath;
      if (run.written > 1) err << " to " << run.lastPath;
    }
    if (run.failed > 0) {
      err << "; " << run.failed << " failed verification (the first: symbol " << run.firstFailure << ")";
    }
    err << "\n";
  }
  return status;
}

}  // namespace pdf417::tool
