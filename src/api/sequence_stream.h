// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// Macro PDF417 below the C functions: data in memory cut once into the
// segments of a sequence, and a stream read through the caller's functions
// and cut as it comes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "api/messages.h"
#include "api/options.h"
#include "api/symbol_maker.h"
#include "encoder/macro_sequence.h"
#include "pdf417/pdf417.h"

namespace pdf417 {

// A copy of the data, cut once into the segments of a Macro PDF417 sequence.
struct Sequence {
  Options options;
  std::vector<std::uint8_t> data;  // in its character set when one is asked for
  int eci = -1;                    // the ECI of every symbol
  const char* charset = nullptr;
  std::unique_ptr<MacroSequence> cut;
};

// Cuts `data` at the options into `out`.
Status MakeSequence(const Options& o, std::span<const std::uint8_t> data, Sequence& out);

// The symbol `index` of a sequence, 0 to its count less one.
Status MakeSequenceSymbol(const Sequence& sequence, int index, std::unique_ptr<pdf417_symbol>& out);

// Gives each symbol made of the stream, its index, the count when it is
// known (else 0) and the bytes of its segment; a failure stops the stream
// with that failure.
using TakeSymbol = std::function<Status(const pdf417_symbol& made, int index, int count,
                                        std::span<const std::uint8_t> segment)>;

// Reads the input through `read` (twice, with `rewind` between, when it is
// given) and hands each symbol to `take` as it is made.
Status StreamSequence(const Options& o, pdf417_read_fn read, pdf417_rewind_fn rewind, void* readContext,
                      const TakeSymbol& take);

}  // namespace pdf417
