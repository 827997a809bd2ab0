// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <pdf417/pdf417.h>

#include "command_line.h"
#include "pixel_budget.h"

namespace pdf417::tool {

// The exit statuses, as documented in --help and the manual page.
enum ExitStatus : int {
  kExitWritten = 0,
  kExitUsage = 1,
  kExitNotEncodable = 2,
  kExitInputOutput = 3,
  kExitVerifyFailed = 4,
};

// What every symbol of a run shares; read by several threads at once.
struct JobSettings {
  const pdf417_options* options = nullptr;
  std::string format;  // bmp, png, svg, wmf or emf
  bool verify = false;
  bool allowEmpty = false;
  bool ecLevelAuto = true;  // no level asked for: a lower one may be taken to fit
  bool physicalSizeAsked = false;  // -x or --dpi given: the X dimension printed is worth a warning
  InfoStyle info = InfoStyle::kNone;
  const char* numberName = "line";  // what --info=json calls the number: a batch's line, a sequence's symbol
  bool inSequence = false;           // a failure removes the sequence's files, this one's too
  PixelBudget* pixelsInFlight = nullptr;  // a batch's bound on what its BMP and PNG pictures hold at once
};

struct JobResult {
  int status = kExitWritten;
  std::string error;                  // why it failed, without the "pdf417: " prefix
  std::vector<std::string> warnings;  // settings the library adjusted
  std::string info;                   // --info's lines or JSON object, ending in a newline
  std::vector<std::uint8_t> bytes;    // the file, when `path` was "-"
  bool fileWritten = false;           // `path` holds the picture, whatever failed after
};

// Encodes one message and writes it to `path` ("-": into `bytes`), then
// verifies it and describes it as asked. `number` is the batch's line
// number, 0 outside a batch.
JobResult RunJob(const JobSettings& settings, std::span<const std::uint8_t> message, const std::string& path,
                 std::size_t number);

// The same for a symbol already made, of `message`: writes it to `path`,
// verifies it (its place in a Macro PDF417 sequence too) and describes it.
JobResult WriteJob(const JobSettings& settings, const pdf417_symbol* symbol, std::span<const std::uint8_t> message,
                   const std::string& path, std::size_t number);

// Why a file could not be written at `path` (named `shown` in the message):
// it is a folder, or its folder is missing or not writable; "" when none of
// these. Checked before any input is read, so that a run that cannot write
// stops at once; a write that fails later says why in the library's words.
std::string FolderProblem(const std::string& path, const std::string& shown);

// The exit status for a C API error code.
int StatusOf(int code);

}  // namespace pdf417::tool
