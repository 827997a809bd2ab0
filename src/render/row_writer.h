// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace pdf417 {

// Appends patterns to a row, most significant bit first, a word at a time.
class RowWriter {
 public:
  explicit RowWriter(std::uint64_t* out) : out_(out) {}

  void Put(std::uint32_t pattern, int modules) {
    const int room = 64 - used_;
    if (modules < room) {
      word_ |= std::uint64_t{pattern} << (room - modules);
      used_ += modules;
      return;
    }
    const int spill = modules - room;
    *out_++ = word_ | std::uint64_t{pattern} >> spill;
    word_ = spill == 0 ? 0 : std::uint64_t{pattern} << (64 - spill);
    used_ = spill;
  }

  // The last, partly filled word, and zeros to the end of the row.
  void Finish(std::uint64_t* rowEnd) {
    if (out_ < rowEnd) *out_++ = word_;
    while (out_ < rowEnd) *out_++ = 0;
  }

 private:
  std::uint64_t* out_;
  std::uint64_t word_ = 0;
  int used_ = 0;
};

}  // namespace pdf417
