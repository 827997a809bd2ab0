// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "encoder/encode_data.h"

namespace pdf417 {

// Macro PDF417: data larger than one symbol spread over a sequence of up to
// 99,999 symbols, each with its control block, that a reader joins again.
//
// Each symbol carries the longest stretch of the remaining data that fits it
// at the request's settings (compaction, ecLevel, columns, minimumRows,
// rowHeightModules; its data and macro are not read), with the control
// block of a symbol that is not the last; the last carries what remains and
// the terminator. Every symbol starts its compaction afresh, as a reader
// decodes each on its own. With ecLevel -1 each symbol gets the level
// recommended for its own data codewords and is never lowered to fit more:
// the stretch is cut shorter instead.
//
// Two ways in. Data in memory: MacroSequence cuts it once and then encodes
// any symbol by its index. A stream: CountMacroSymbols reads it once to
// count the symbols (the count is in every symbol when asked for), then a
// MacroSplitter reads it again and encodes one symbol after another. Both
// hold at most kMacroWindow bytes of the stream at a time.

// What every symbol of a sequence shares.
struct MacroOptions {
  std::string fileId;        // one or more groups of three digits, each 000 ... 899
  std::string fileName;      // the optional file name field when not empty; text characters
  bool segmentCount = true;  // the optional segment count field in every symbol
};

// Reads up to `size` bytes of the input into `buffer` and returns how many,
// 0 only at its end.
using MacroReader = std::function<std::size_t(std::uint8_t* buffer, std::size_t size)>;

// More bytes than any one symbol holds (digits, about 2.9 to a codeword):
// what a splitter keeps of its input.
constexpr std::size_t kMacroWindow = 3 * 928 + 1;

struct MacroCount {
  // kOk; kInvalidRequest or kInvalidMacro; kNotEncodable (badOffset from the
  // start of the input) for a byte that the compaction cannot carry; kTooLong
  // when a single byte does not fit one symbol (the result says why), or when
  // the sequence needs more than 99,999 symbols (symbols is then 100,000: the
  // count stops there, so that an endless stream ends).
  EncodeResult result;
  long symbols = 0;
};

MacroCount CountMacroSymbols(const EncodeRequest& settings, const MacroOptions& options, const MacroReader& read);
MacroCount CountMacroSymbols(const EncodeRequest& settings, const MacroOptions& options,
                             std::span<const std::uint8_t> data);

// One symbol after another from a stream. `segmentCount` is the count that
// CountMacroSymbols gave for the same input and settings, needed when
// options.segmentCount is set; a stream that turns out longer or shorter
// than counted stops the splitter with kInvalidMacro.
class MacroSplitter {
 public:
  MacroSplitter(const EncodeRequest& settings, MacroOptions options, MacroReader read, long segmentCount = 0);

  // Encodes the next symbol into `symbol`; kOk until Done(). Any other
  // status leaves `symbol` as it was and ends the sequence.
  EncodeResult Next(SymbolCodewords& symbol);
  bool Done() const { return done_; }
  // The index of the next symbol (the number written so far).
  int NextIndex() const { return index_; }
  // The bytes of the symbol last written.
  std::span<const std::uint8_t> LastSegment() const { return last_; }

 private:
  EncodeRequest settings_;
  MacroOptions options_;
  MacroReader read_;
  long segmentCount_;
  std::vector<std::uint8_t> buffer_;
  std::size_t start_ = 0;     // consumed bytes at the front of buffer_
  std::size_t offset_ = 0;    // of buffer_[start_] in the input
  bool atEnd_ = false;        // the reader has nothing more
  bool done_ = false;
  int index_ = 0;
  std::vector<std::uint8_t> last_;
};

// Data in memory, cut once; the symbols in any order.
class MacroSequence {
 public:
  // The cut's outcome is status(); Count() and Encode() need kOk.
  MacroSequence(const EncodeRequest& settings, MacroOptions options, std::span<const std::uint8_t> data);
  const EncodeResult& status() const { return status_; }
  int Count() const { return static_cast<int>(ends_.size()); }
  // The symbol of segment `index` (0 ... Count() - 1).
  EncodeResult Encode(int index, SymbolCodewords& symbol) const;
  // Its bytes, and its control block.
  std::span<const std::uint8_t> Segment(int index) const;
  MacroControl Control(int index) const;

 private:
  EncodeRequest settings_;
  MacroOptions options_;
  std::span<const std::uint8_t> data_;
  EncodeResult status_;
  std::vector<std::size_t> ends_;  // segment i is data[ends_[i - 1] ... ends_[i])
};

}  // namespace pdf417
