// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// Options and data to an encoded symbol with its details: the character set,
// the dispatch to PDF417, rows or MicroPDF417, the grid and the symbol's own
// picture. What the C functions call; they keep the checks of the arguments.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "api/messages.h"
#include "api/options.h"
#include "encoder/charset.h"
#include "encoder/eci.h"
#include "encoder/encode_data.h"
#include "encoder/macro_sequence.h"
#include "encoder/symbol_codewords.h"
#include "output/layout.h"
#include "pdf417/pdf417.h"
#include "render/module_grid.h"

// Made whole by MakeSymbol and never changed after: any number of threads
// may read it at once. The grid is built once; `picture` is the symbol laid
// out at its own options.
struct pdf417_symbol {
  pdf417::SymbolCodewords codewords;
  pdf417::ModuleGrid grid;
  pdf417::PictureGeometry geometry;
  pdf417::LaidOutPicture picture;
  pdf417_details details{};

  pdf417_symbol() = default;
  pdf417_symbol(const pdf417_symbol&) = delete;  // `picture` points into `grid`
  pdf417_symbol& operator=(const pdf417_symbol&) = delete;
};

namespace pdf417 {

// The picture options of `o`, for the layout stage.
PictureGeometry GeometryOf(const Options& o);

// Why the layout stage refused a picture.
Status LayoutFailure(LayoutStatus status, const PictureGeometry& g, const LaidOutPicture& p);

// The module size of the options, which the encoder needs for the automatic column count.
Status ComputeGeometry(const Options& o, ModulePixels& module);

EncodeRequest RequestFor(const Options& o, const ModulePixels& geometry);

// FNV-1a, over the data in one piece or in many.
constexpr std::uint32_t kHashStart = 2166136261u;
std::uint32_t Hash(std::uint32_t hash, std::span<const std::uint8_t> data);

// What every symbol of a sequence shares, from the options; without a file
// ID asked for, six digits made from the hash of the data, so that two files'
// symbols differ.
MacroOptions MacroOptionsFor(const Options& o, std::uint32_t hash);
MacroOptions MacroOptionsFor(const Options& o, std::span<const std::uint8_t> data);

// The bytes to encode and the ECI before them, as the options eci, charset
// and eci-for-ascii make them of the data.
struct Prepared {
  std::vector<std::uint8_t> converted;
  std::span<const std::uint8_t> bytes;
  int eci = kNoEci;
  const char* charset = nullptr;  // the set the text went into, nullptr for bytes as they stand
};

Status PrepareData(const Options& o, std::span<const std::uint8_t> data, Prepared& out);

// Why text could not go into `set`.
Status TextFailure(const Conversion& failed, std::string_view set);

// The byte at `offset` that the options' compaction cannot take.
Status NotEncodable(const Options& o, std::uint8_t value, std::size_t offset);

// Encodes `data` at the options into `out`. `macro`, when given, is the
// symbol's place in a sequence; `prepared`, when given, says that the data
// is already in its set (a segment of a sequence) and with which ECI; else
// the options convert it.
Status MakeSymbol(const Options& o, std::span<const std::uint8_t> data, std::unique_ptr<pdf417_symbol>& out,
                  const MacroControl* macro = nullptr, const Prepared* prepared = nullptr);

// Builds the grid of the codewords in `made`, lays it out at the options'
// picture options and fills in the details.
Status FinishSymbol(const Options& o, const EncodeResult& result, const MacroControl* macro, pdf417_symbol& made);

}  // namespace pdf417
