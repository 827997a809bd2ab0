// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "output_pattern.h"
#include "read_input.h"
#include "symbol_job.h"

namespace pdf417::tool {

struct BatchSettings {
  JobSettings job;
  OutputPattern pattern;
  int jobs = 1;
  bool quiet = false;
  bool progress = false;          // draw a progress bar on `err`
  int columns = 80;               // the terminal's width, for the bar
  std::uint64_t totalBytes = 0;   // the input's size when known, else 0
  std::string inputName = "the batch input";  // for a read that fails
};

// One symbol for each record, encoded by a fixed pool of threads. The reader,
// the workers and the reporter share a ring of a few slots a thread, so the
// memory does not grow with the number of records, and the results are told
// in the input's order. Returns the exit status: 0 when every symbol was
// written, else the highest status of the records that failed.
int RunBatch(const BatchSettings& settings, RecordReader& reader, std::ostream& out, std::ostream& err);

}  // namespace pdf417::tool
