// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>

namespace pdf417::tool {

// The progress of a batch on a terminal, redrawn in place on one line:
// a bar and the time left when the input's size is known (a file), else the
// count and the rate only (a pipe).
class ProgressBar {
 public:
  ProgressBar(std::ostream& out, std::uint64_t totalBytes, int columns);

  // Redraws at most ten times a second, unless `force`.
  void Update(std::uint64_t done, std::uint64_t failed, std::uint64_t bytesRead, bool force = false);
  // Clears the line, so that the summary starts on a clean one.
  void Finish();

  // The line for these figures, without the carriage return; for the tests.
  static std::string Line(std::uint64_t done, std::uint64_t failed, double fraction, double seconds,
                          int columns);

 private:
  std::ostream& out_;
  std::uint64_t totalBytes_;
  int columns_;
  std::chrono::steady_clock::time_point start_, last_;
  bool drawn_ = false;
};

// The terminal's width in columns for a descriptor; 80 when it cannot tell.
int TerminalColumns(int fd);

}  // namespace pdf417::tool
