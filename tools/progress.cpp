// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "progress.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pdf417::tool {
namespace {

// Turns running counts into one line of terminal text and redraws it in place. Update takes the
// time since construction and the share of bytes read and passes both to Line, which builds the
// text from its arguments alone; Finish erases the line if one was drawn. A negative fraction
// stands for an unknown size and leaves out the percentage, the bar and the time left.
std::string Duration(double seconds) {
  // Rounds before the form is chosen, so 3599.6 seconds become 3600 and print as 1:00:00, not as
  // 59:60.
  const auto whole = static_cast<long long>(std::max(0.0, seconds) + 0.5);
  char text[32];
  if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
  }
  return text;
}

}  // namespace

ProgressBar::ProgressBar(std::ostream& out, std::uint64_t totalBytes, int columns)
    : out_(out), totalBytes_(totalBytes), columns_(columns),
      start_(std::chrono::steady_clock::now()), last_(start_) {}

std::string ProgressBar::Line(std::uint64_t done, std::uint64_t failed, double fraction, double seconds,
                              int columns) {
  const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
  std::string figures = std::to_string(done) + " symbols";
  if (failed > 0) figures += ", " + std::to_string(failed) + " failed";
  char rateText[32];
  std::snprintf(rateText, sizeof rateText, ", %.0f/s", rate);
  figures += rateText;
  if (fraction < 0) return figures.substr(0, static_cast<std::size_t>(std::max(columns - 1, 0)));
  fraction = std::clamp(fraction, 0.0, 1.0);
  char percent[16];
  std::snprintf(percent, sizeof percent, "%3.0f%% ", fraction * 100);
  // Assumes that the rest goes at the average pace so far: 30 seconds at 0.25 give 30 * 0.75 /
  // 0.25 = 90, shown as 1:30. At 0 the division would have no meaning.
  if (fraction > 0 && fraction < 1) figures += ", " + Duration(seconds * (1 - fraction) / fraction) + " left";
  // The bar takes what the figures leave of the line, at most 40 cells.
  const int room = columns - 1 - static_cast<int>(figures.size()) - 7;
  std::string line = percent;
  if (room >= 10) {
    const int cells = std::min(room, 40);
    // Rounds down, so that the bar is full only at the end: 0.99 of 40 cells is 39.6 and fills 39.
    const int full = static_cast<int>(std::floor(fraction * cells));
    line += '[';
    line.append(static_cast<std::size_t>(full), '#');
    line.append(static_cast<std::size_t>(cells - full), '.');
    line += "] ";
  }
  line += figures;
  return line.substr(0, static_cast<std::size_t>(std::max(columns - 1, 0)));
}

void ProgressBar::Update(std::uint64_t done, std::uint64_t failed, std::uint64_t bytesRead, bool force) {
  const auto now = std::chrono::steady_clock::now();
  // Without drawn_ the first call would be dropped if it came within 100 ms of construction, as
  // last_ begins at start_.
  if (!force && drawn_ && now - last_ < std::chrono::milliseconds(100)) return;
  last_ = now;
  drawn_ = true;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const double fraction =
      totalBytes_ > 0 ? static_cast<double>(bytesRead) / static_cast<double>(totalBytes_) : -1;
  // The escape sequence erases from the cursor to the line's end, else a shorter line would leave
  // the tail of the longer one before it.
  out_ << "\r" << Line(done, failed, fraction, seconds, columns_) << "\x1b[K" << std::flush;
}

void ProgressBar::Finish() {
  if (drawn_) out_ << "\r\x1b[K" << std::flush;
}

int TerminalColumns(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col >= 20) return size.ws_col;
  return 80;
}

}  // namespace pdf417::tool
