// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <ostream>

#include "output_pattern.h"
#include "read_input.h"
#include "symbol_job.h"

namespace pdf417::tool {

struct MacroSettings {
  JobSettings job;
  OutputPattern pattern;  // {n} the symbol's number, 1 for the first; "-" standard output
  bool quiet = false;
  bool progress = false;  // draw a progress bar on `err`
  int columns = 80;       // the terminal's width, for the bar
};

// --macro: the input as a Macro PDF417 sequence, one file a symbol, read as a
// stream through pdf417_sequence_stream, twice (the first reading counts the
// symbols), so that the memory does not grow with the input. A name without
// {n} takes a sequence of one symbol only, which is known before anything is
// written. A symbol that fails verification is told and the others go on; a
// file that cannot be written ends the sequence. Returns the exit status.
int RunMacro(const MacroSettings& settings, RereadableInput& input, std::ostream& out, std::ostream& err);

}  // namespace pdf417::tool
