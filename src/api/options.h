// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "api/settings.h"
#include "encoder/encode_data.h"

namespace pdf417 {

// What pdf417_options holds: the settings of one symbol, by value, with no
// link to anything process-wide. The defaults are the header's.
struct Options {
  int ecLevel = -1;  // 0 ... 8, or -1 for the recommended level
  int columns = 0;   // 1 ... 30 to start from, or 0 to choose
  int minimumRows = 3;
  bool compact = false;
  int orientation = 0;  // 0 upright, 1 90 ccw, 2 180, 3 270 ccw
  int frameStyle = 0;   // 0 none, 1 dashed, 2 solid
  ColorRef barColor = kBlack, backgroundColor = kWhite;
  bool transparentBackground = false;  // PNG and SVG only; backgroundColor stays white
  std::int32_t imageWidth = 0, imageHeight = 0;  // 0 by 0: the symbol and its quiet zone
  int quietZone = 2;                             // modules on every side
  double xDimension = 0.07;                      // centimetres a module
  std::int32_t dpi = 96;
  bool dpiSet = false;          // the resolution goes into the BMP header only when asked for
  std::int32_t moduleWidth = 0;  // pixels; 0 to derive it from the X dimension
  std::int32_t rowHeight = 0;    // pixels; 0 to derive it from the ratio
  double ratio = 3;              // row height in modules
  Compaction compaction = Compaction::kAuto;
  bool allowEmpty = false;
  // Macro PDF417: data too large for one symbol spread over a sequence.
  bool macro = false;
  std::string macroFileId;          // digit triples 000 ... 899; empty: made from the data
  std::string macroFileName;        // the optional file name field; text characters
  bool macroSegmentCount = true;    // the optional segment count field in every symbol
  std::int64_t maxPixels = kDefaultMaxPixels;  // the most pixels a picture may have
  // MicroPDF417 instead of PDF417, and the exact row count of either.
  bool micro = false;
  int rows = 0;                 // 0 to choose
  bool quietZoneSet = false;    // MicroPDF417's quiet zone is 1 module unless one is asked for
  // Character sets: an ECI written as it is, or text converted to a set.
  int eci = -1;                 // 0 ... 811799, or -1 for none
  std::string charset;          // "" none, "auto", or a set's name as FindCharacterSet knows it
  bool eciForAscii = false;     // the set's ECI even when the text is all ASCII
  // An SVG's width and height: 0 auto (millimetres when a physical size was
  // asked: a dpi, or an x-dimension other than the default), 1 pixels, 2 millimetres.
  int svgUnits = 0;

  friend bool operator==(const Options&, const Options&) = default;
};

enum class OptionStatus { kOk, kUnknownName, kBadValue };

// One row of the option catalogue: what the C API lists, the tool's --help
// shows and the manual page is held to.
struct OptionEntry {
  std::string_view name;          // the tool's long option without its dashes
  std::string_view type;          // boolean, integer, number, text or keyword
  std::string_view values;        // as --help shows them: "0...8|auto"
  std::string_view defaultValue;  // as Get gives it for new options
  std::string_view help;          // one line
  bool picture;                   // drawn at the layout stage, not encoded
  std::string_view allowed;       // ends the message for a value refused: "0 to 8 or auto"
  bool (*apply)(Options& options, std::string_view value);
  std::string (*get)(const Options& options);
};

// Every option, in an order that setting them all again keeps.
std::span<const OptionEntry> OptionCatalogue();
// The row of a name (case-insensitive); null for none.
const OptionEntry* FindOption(std::string_view name);

// Sets one option from its name (case-insensitive, the tool's long option
// without the dashes) and its text. On failure `options` is unchanged and
// `message` says what is wrong and what is allowed, without a trailing
// full stop: "ec-level: 9 is not 0 to 8 or auto".
OptionStatus SetOption(Options& options, std::string_view name, std::string_view value,
                       std::string& message);

}  // namespace pdf417
