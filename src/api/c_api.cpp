// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The reentrant C API: a thin C layer over the options parser, EncodeData and
// the output stage. Nothing here is shared between calls but the calling
// thread's last error.
#include "pdf417/pdf417.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "api/micro_options.h"
#include "api/options.h"
#include "encoder/charset.h"
#include "encoder/eci.h"
#include "encoder/encode_data.h"
#include "encoder/macro_control.h"
#include "encoder/exact_rows.h"
#include "encoder/macro_sequence.h"
#include "encoder/micro_encode.h"
#include "encoder/symbol_dimensions.h"
#include "output/layout.h"
#include "output/picture.h"
#include "platform/platform.h"
#include "render/micro_grid.h"
#include "render/module_grid.h"

struct pdf417_options {
  pdf417::Options options;
};

// Made whole by pdf417_encode and never changed after: any number of threads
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

// A symbol laid out at other picture options. It keeps a copy of the grid,
// so that it outlives the symbol it was drawn from.
struct pdf417_picture {
  pdf417::ModuleGrid grid;
  pdf417::LaidOutPicture laid;

  pdf417_picture() = default;
  pdf417_picture(const pdf417_picture&) = delete;  // `laid` points into `grid`
  pdf417_picture& operator=(const pdf417_picture&) = delete;
};

// A copy of the data, cut once into the segments of a Macro PDF417 sequence.
struct pdf417_sequence {
  pdf417::Options options;
  std::vector<std::uint8_t> data;  // in its character set when one is asked for
  int eci = -1;                    // the ECI of every symbol
  const char* charset = nullptr;
  std::unique_ptr<pdf417::MacroSequence> cut;
};

namespace {

using namespace pdf417;

thread_local std::string lastError;

// Every call that returns a code starts afresh, so that pdf417_last_error
// speaks of the latest one.
void Clear() { lastError.clear(); }

int Fail(int code, std::string message) {
  lastError = std::move(message);
  return code;
}

int Fail(int code) { return Fail(code, pdf417_error_text(code)); }

// 1,234,567; the most negative value too, whose negation has no long long.
std::string Count(long long n) {
  const unsigned long long magnitude = n < 0 ? 0ull - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  const std::string digits = std::to_string(magnitude);
  std::string out = n < 0 ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string Decimal(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

std::string Quoted(const char* text) { return std::string("\"") + text + "\""; }

// The 16-bit coordinates of a Windows metafile.
constexpr std::int32_t kLargestMetafileSide = 32767;

// The picture options of `o`, for the layout stage.
PictureGeometry GeometryOf(const Options& o) {
  PictureGeometry g;
  g.xDimension = o.xDimension;
  g.dpi = o.dpi;
  g.dpiInBmp = o.dpiSet;
  g.moduleWidth = o.moduleWidth;
  g.rowHeight = o.rowHeight;
  g.ratio = o.ratio;
  g.imageWidth = o.imageWidth;
  g.imageHeight = o.imageHeight;
  g.quietZone = QuietZoneOf(o);
  g.orientation = o.orientation;
  g.frameStyle = o.frameStyle;
  g.colors.barColor = o.barColor;
  g.colors.backgroundColor = o.backgroundColor;
  g.transparentBackground = o.transparentBackground;
  g.svgInMillimetres = o.svgUnits == 2 || (o.svgUnits == 0 && (o.dpiSet || o.xDimension != Options{}.xDimension));
  g.maxPixels = o.maxPixels;
  return g;
}

// Why the layout stage refused a picture, as a code and a message.
int LayoutFailure(LayoutStatus status, const PictureGeometry& g, const LaidOutPicture& p) {
  const ModulePixels& m = p.module;
  switch (status) {
    case LayoutStatus::kOk: return PDF417_OK;
    case LayoutStatus::kModuleTooSmall:
      return Fail(PDF417_ERROR_MODULE_TOO_SMALL,
                  "a module would be " + Decimal(m.exactModule) + " pixels wide and a row " + Decimal(m.exactRow) +
                      " pixels high at " + std::to_string(g.dpi) + " dpi; each needs one pixel at least");
    case LayoutStatus::kModuleTooLarge:
      return Fail(PDF417_ERROR_IMAGE_TOO_LARGE, "a module would be " + Count(m.wholeModule) +
                                                    " pixels wide and a row " + Count(m.wholeRow) + " pixels high");
    case LayoutStatus::kImageTooLarge:
      return Fail(PDF417_ERROR_IMAGE_TOO_LARGE, "the image would be " + Count(p.neededWidth) + " x " +
                                                    Count(p.neededHeight) + " pixels, " +
                                                    Count(kLargestImageSide) + " at most each way");
    case LayoutStatus::kImageTooSmall:
      return Fail(PDF417_ERROR_IMAGE_TOO_SMALL,
                  "the symbol with its quiet zone is " + Count(p.neededWidth) + " x " + Count(p.neededHeight) +
                      " pixels, the image " + Count(p.Width()) + " x " + Count(p.Height()));
    case LayoutStatus::kTooManyPixels:
      return Fail(PDF417_ERROR_IMAGE_TOO_LARGE,
                  "the image would be " + Count(p.Width()) + " x " + Count(p.Height()) + " = " +
                      Count(std::int64_t{p.Width()} * p.Height()) + " pixels, more than max-pixels (" +
                      Count(g.maxPixels) + ") allows");
    case LayoutStatus::kOutOfRange: break;
  }
  return Fail(PDF417_ERROR_IMAGE_TOO_LARGE, "the picture leaves the 32-bit range of its coordinates");
}

// The module size of the options, which the encoder needs for the automatic column count.
int ComputeGeometry(const Options& o, ModulePixels& module) {
  const PictureGeometry g = GeometryOf(o);
  LaidOutPicture failed;
  const LayoutStatus status = ComputeModulePixels(g, failed.module);
  module = failed.module;
  return LayoutFailure(status, g, failed);
}

std::string CompactionName(Compaction compaction) {
  switch (compaction) {
    case Compaction::kText: return "text";
    case Compaction::kNumeric: return "numeric";
    case Compaction::kByte: return "byte";
    default: return "automatic";
  }
}

// FNV-1a, over the data in one piece or in many.
constexpr std::uint32_t kHashStart = 2166136261u;
std::uint32_t Hash(std::uint32_t hash, std::span<const std::uint8_t> data) {
  for (const std::uint8_t b : data) hash = (hash ^ b) * 16777619u;
  return hash;
}

// What every symbol of a sequence shares, from the options; without a file
// ID asked for, six digits made from the hash of the data, so that two files'
// symbols differ.
MacroOptions MacroOptionsFor(const Options& o, std::uint32_t hash) {
  MacroOptions macro;
  macro.fileId = o.macroFileId;
  if (macro.fileId.empty()) {
    char id[8];
    std::snprintf(id, sizeof id, "%03u%03u", hash % 900, hash / 900 % 900);
    macro.fileId = id;
  }
  macro.fileName = o.macroFileName;
  macro.segmentCount = o.macroSegmentCount;
  return macro;
}

MacroOptions MacroOptionsFor(const Options& o, std::span<const std::uint8_t> data) {
  return MacroOptionsFor(o, Hash(kHashStart, data));
}

EncodeRequest RequestFor(const Options& o, const ModulePixels& geometry) {
  EncodeRequest request;
  request.compaction = o.compaction;
  request.ecLevel = o.ecLevel;
  request.columns = o.columns;
  request.minimumRows = o.minimumRows;
  request.rowHeightModules = static_cast<double>(geometry.rowHeight) / geometry.moduleWidth;
  request.micro = o.micro;
  request.microRows = o.micro ? o.rows : 0;
  request.eci = o.eci;
  return request;
}

// The bytes to encode and the ECI before them, as the options eci, charset
// and eci-for-ascii make them of the data.
struct Prepared {
  std::vector<std::uint8_t> converted;
  std::span<const std::uint8_t> bytes;
  int eci = kNoEci;
  const char* charset = nullptr;  // the set the text went into, nullptr for bytes as they stand
};

std::string CodePoint(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

int TextFailure(const Conversion& failed, std::string_view set) {
  const std::string where = " at offset " + Count(static_cast<long long>(failed.offset)) + " (character " +
                            Count(static_cast<long long>(failed.character)) + ")";
  if (failed.status == ConvertStatus::kMalformed) {
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02x", failed.shown.empty() ? 0 : static_cast<unsigned char>(failed.shown[0]));
    return Fail(PDF417_ERROR_DATA_NOT_ENCODABLE,
                std::string("the text is not UTF-8: the byte ") + byte + where + " starts no character");
  }
  if (failed.status == ConvertStatus::kNotInSet) {
    return Fail(PDF417_ERROR_DATA_NOT_ENCODABLE, "the character " + CodePoint(failed.codePoint) + " \"" +
                                                     failed.shown + "\"" + where + " is not in " + std::string(set));
  }
  return Fail(PDF417_ERROR_INVALID_VALUE, "this system cannot convert text to " + std::string(set));
}

int PrepareData(const Options& o, std::span<const std::uint8_t> data, Prepared& out) {
  out.bytes = data;
  out.eci = o.eci;
  if (o.charset.empty()) return PDF417_OK;
  if (o.eci != kNoEci) {
    return Fail(PDF417_ERROR_INVALID_VALUE, "eci " + std::to_string(o.eci) + " and charset " + o.charset +
                                                " are both set: charset writes its set's ECI, eci leaves the bytes "
                                                "as they stand; set one of them");
  }
  const bool ascii = IsAscii(data);
  if (o.charset == "auto") {
    // The fewer codewords of ISO-8859-1 and UTF-8; ASCII is the same in both.
    const CharacterSet& latin1 = *FindCharacterSet("iso-8859-1");
    const CharacterSet& utf8 = *FindCharacterSet("utf-8");
    if (ascii) {
      if (o.eciForAscii) out.eci = latin1.eci, out.charset = latin1.name.data();
      return PDF417_OK;
    }
    const Conversion checked = CheckUtf8(data);
    if (checked.status != ConvertStatus::kOk) return TextFailure(checked, "UTF-8");
    out.eci = utf8.eci;
    out.charset = utf8.name.data();
    if (ConvertUtf8(data, latin1, out.converted).status == ConvertStatus::kOk &&
        CompactData(out.converted, o.compaction, nullptr).dataCodewords <=
            CompactData(data, o.compaction, nullptr).dataCodewords) {
      out.bytes = out.converted;
      out.eci = latin1.eci;
      out.charset = latin1.name.data();
    }
    return PDF417_OK;
  }
  const CharacterSet& set = *FindCharacterSet(o.charset);
  const Conversion converted = ConvertUtf8(data, set, out.converted);
  if (converted.status != ConvertStatus::kOk) return TextFailure(converted, set.name);
  out.bytes = out.converted;
  out.charset = set.name.data();
  // ASCII reads the same in every set but UTF-16 with no ECI at all.
  if (!ascii || o.eciForAscii || set.eci == 25 || set.eci == 33) out.eci = set.eci;
  return PDF417_OK;
}

int NotEncodable(const Options& o, std::uint8_t value, std::size_t offset) {
  char byte[8];
  std::snprintf(byte, sizeof byte, "0x%02x", value);
  return Fail(PDF417_ERROR_DATA_NOT_ENCODABLE, std::string("the byte ") + byte + " at offset " +
                                                   Count(static_cast<long long>(offset)) + " has no place in " +
                                                   CompactionName(o.compaction) + " compaction");
}

// Why a sequence cannot be cut, as a code and a message. `symbols` is how
// many it needs, -1 for more than can be (a count that stopped there);
// `byte` the one at result.badOffset.
int SequenceFailure(const Options& o, const EncodeResult& result, long symbols, std::uint8_t byte) {
  switch (result.status) {
    case EncodeStatus::kNotEncodable:
      return NotEncodable(o, byte, result.badOffset);
    case EncodeStatus::kTooLong:
      if (symbols < 0) {
        return Fail(PDF417_ERROR_DATA_TOO_LONG,
                    "the data needs more than the 99,999 symbols that a Macro PDF417 sequence has at most");
      }
      if (symbols > 0) {
        return Fail(PDF417_ERROR_DATA_TOO_LONG, "the data needs " + Count(symbols) +
                                                    " symbols, and a Macro PDF417 sequence has 99,999 at most");
      }
      return Fail(PDF417_ERROR_DATA_TOO_LONG,
                  "not one byte of data fits a symbol with its macro control block at these settings: " +
                      Count(result.dataCodewords) + " data codewords needed, " + Count(result.maxDataCodewords) +
                      " at most at error-correction level " + std::to_string(result.ecLevel));
    default:
      return Fail(PDF417_ERROR_INVALID_VALUE, "the options ask for a sequence that cannot be made");
  }
}

// How many symbols a Macro PDF417 sequence would take, for the message of
// data too long for one: "" when that cannot be said cheaply.
std::string MacroAdvice(const Options& o, const ModulePixels& geometry, std::span<const std::uint8_t> data) {
  const MacroCount count = CountMacroSymbols(RequestFor(o, geometry), MacroOptionsFor(o, data), data);
  if (count.result.status != EncodeStatus::kOk) return "";
  return "; the macro option spreads it over " + Count(count.symbols) + " symbols";
}

int Finish(const Options& o, const ModulePixels& geometry, const EncodeResult& result, const MacroControl* macro,
           pdf417_symbol& made);

// What a picture adds to its symbol's details.
void PictureDetails(const PictureGeometry& g, const LaidOutPicture& p, pdf417_details& d) {
  d.dpi = g.dpi;
  d.x_dimension = g.moduleWidth == 0 ? g.xDimension : 0.0;
  d.module_width = p.module.moduleWidth;
  d.row_height = p.module.rowHeight;
  d.image_width = p.Width();
  d.image_height = p.Height();
  d.quiet_zone = p.quietZone;
  d.orientation = 90 * p.placement.orientation;
}

// `prepared`, when given, says that the data is already in its set (a
// segment of a sequence) and with which ECI; else the options convert it.
int Encode(const Options& o, const void* data, std::size_t size, pdf417_symbol** out,
           const MacroControl* macro = nullptr, const Prepared* prepared = nullptr) {
  if (size == 0 && !o.allowEmpty) {
    return Fail(PDF417_ERROR_EMPTY_DATA, "no data to encode; allow-empty makes a symbol without any");
  }
  // Past this no compaction fits, so the data is not even read.
  if (size > PDF417_MAX_DATA) {
    return Fail(PDF417_ERROR_DATA_TOO_LONG, Count(static_cast<long long>(size)) +
                                                " bytes of data; no symbol holds more than " +
                                                Count(PDF417_MAX_DATA) +
                                                (o.macro ? "; pdf417_sequence_new spreads it over a sequence"
                                                         : "; the macro option spreads larger data over a sequence"));
  }
  ModulePixels geometry;
  if (const int code = ComputeGeometry(o, geometry)) return code;
  const std::span<const std::uint8_t> given =
      size > 0 ? std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(data), size)
               : std::span<const std::uint8_t>();
  Prepared text;
  if (prepared != nullptr) {
    text.eci = prepared->eci;
    text.charset = prepared->charset;
    text.bytes = given;
  } else if (const int code = PrepareData(o, given, text)) {
    return code;
  }
  const std::span<const std::uint8_t> bytes = text.bytes;

  // With the macro option a symbol of its own is a sequence of one.
  MacroControl single;
  if (o.macro && macro == nullptr) {
    const MacroOptions shared = MacroOptionsFor(o, bytes);
    single = {0, shared.fileId, shared.segmentCount ? 1 : 0, shared.fileName, true};
    macro = &single;
  }

  auto symbol = std::make_unique<pdf417_symbol>();
  EncodeRequest request = RequestFor(o, geometry);
  request.data = bytes;
  request.macro = macro;
  // MicroPDF417: its own sizes, and the options it does not take refused.
  if (o.micro) {
    if (const std::string why = MicroOptionConflict(o); !why.empty()) return Fail(PDF417_ERROR_INVALID_VALUE, why);
  }
  if (o.micro && text.eci >= 0) {
    return Fail(PDF417_ERROR_INVALID_VALUE, "eci and charset are for PDF417 symbols; MicroPDF417 takes its bytes as they stand");
  }
  if (!o.micro && o.rows > 0 && o.minimumRows != kMinRows) {
    return Fail(PDF417_ERROR_INVALID_VALUE, "rows and min-rows together: rows is the exact count, min-rows the least");
  }
  request.eci = text.eci;
  const EncodeResult result = o.micro      ? EncodeMicroData(request, o.rows, symbol->codewords)
                              : o.rows > 0 ? EncodeDataWithRows(request, o.rows, symbol->codewords)
                                           : EncodeData(request, symbol->codewords);
  if (result.status == EncodeStatus::kNotEncodable) return NotEncodable(o, bytes[result.badOffset], result.badOffset);
  if (o.micro && result.status == EncodeStatus::kTooLong) return Fail(PDF417_ERROR_DATA_TOO_LONG, MicroTooLong(o, result));
  if (o.rows > 0 && result.status == EncodeStatus::kTooLong) return Fail(PDF417_ERROR_DATA_TOO_LONG, RowsTooLong(o, result));
  if (result.status == EncodeStatus::kTooLong) {
    if (result.dataCodewords <= result.maxDataCodewords || result.maxDataCodewords <= 0) {
      return Fail(PDF417_ERROR_DATA_TOO_LONG,
                  Count(result.dataCodewords) + " data codewords fit level " + std::to_string(result.ecLevel) +
                      ", but not in whole rows of the columns and minimum rows asked for: 928 codewords at most");
    }
    return Fail(PDF417_ERROR_DATA_TOO_LONG,
                Count(result.dataCodewords) + " data codewords needed, " + Count(result.maxDataCodewords) +
                    " at most at error-correction level " + std::to_string(result.ecLevel) +
                    (macro == nullptr ? MacroAdvice(o, geometry, bytes)
                                      : "; pdf417_sequence_new spreads the data over as many symbols as it needs"));
  }
  // Whatever else the encoder refuses, no symbol comes of it.
  if (result.status != EncodeStatus::kOk) {
    return Fail(PDF417_ERROR_INVALID_VALUE, "the options ask for a symbol that cannot be made");
  }
  if (const int code = Finish(o, geometry, result, macro, *symbol)) return code;
  symbol->details.eci = text.eci;
  symbol->details.charset = text.charset;
  *out = symbol.release();
  return PDF417_OK;
}

// Builds the grid of encoded codewords, lays it out at the options' picture
// options and fills in the details.
int Finish(const Options& o, const ModulePixels&, const EncodeResult& result, const MacroControl* macro,
           pdf417_symbol& made) {
  const SymbolCodewords& codewords = made.codewords;
  if (o.micro) {
    BuildMicroModuleGrid(codewords, made.grid);
  } else {
    BuildModuleGrid(codewords, result.ecLevel, o.compact, made.grid);
  }
  made.geometry = GeometryOf(o);
  if (const LayoutStatus status = LayOutPicture(made.grid, made.geometry, made.picture); status != LayoutStatus::kOk) {
    return LayoutFailure(status, made.geometry, made.picture);
  }

  pdf417_details& d = made.details;
  d.rows = codewords.rowCount;
  d.columns = codewords.columnCount;
  d.data_codewords = result.dataCodewords;
  d.ec_codewords = 2 << result.ecLevel;
  d.pad_codewords = codewords.codewordCount - d.ec_codewords - d.data_codewords;
  d.ec_level = result.ecLevel;
  if (const MicroSize* size = o.micro ? MicroSizeOf(codewords) : nullptr) {
    d.ec_codewords = size->ecCodewords;
    d.pad_codewords = size->DataCodewords() - d.data_codewords;
    d.ec_level = -1;
    d.micro = 1;
  }
  d.columns_asked = o.columns;
  d.macro_index = macro ? macro->segmentIndex : -1;
  d.macro_count = macro ? macro->segmentCount : 0;
  d.recommended_ec_level = RecommendedEcLevel(result.dataCodewords - 1);
  d.row_modules = made.grid.rowModules - (o.compact ? 1 : 0);
  d.compact = o.compact ? 1 : 0;
  if (o.micro) d.recommended_ec_level = -1;  // each size has its own error correction
  d.eci = o.eci;
  d.charset = nullptr;
  PictureDetails(made.geometry, made.picture, d);
  return PDF417_OK;
}

int FormatOf(const char* format, const char* path, PictureFormat& out) {
  std::string_view name = format == nullptr ? "" : format;
  if (name.empty()) {
    if (path == nullptr) return Fail(PDF417_ERROR_UNKNOWN_FORMAT, "no format given");
    // One rule for what a name asks for, the tool's as well as this call's.
    const char* named = nullptr;
    if (const int code = pdf417_format_from_path(path, &named)) return code;
    if (named == nullptr) {
      return Fail(PDF417_ERROR_UNKNOWN_FORMAT,
                  "no format given, and " + Quoted(path) + " has no extension to take it from");
    }
    name = named;
  }
  const std::pair<std::string_view, PictureFormat> formats[] = {
      {"bmp", PictureFormat::kBmp}, {"wmf", PictureFormat::kWmf}, {"emf", PictureFormat::kEmf},
      {"png", PictureFormat::kPng}, {"svg", PictureFormat::kSvg}};
  for (const auto& [word, value] : formats) {
    if (name.size() != word.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < word.size(); ++i) {
      same = same && (name[i] | 0x20) == word[i];
    }
    if (same) return out = value, PDF417_OK;
  }
  const std::string shown(name.substr(0, 16));
  return Fail(PDF417_ERROR_UNKNOWN_FORMAT, "unknown format " + Quoted(shown.c_str()) +
                                               "; bmp, wmf, emf, png or svg");
}

// A transparent background where the format has no way to show one.
int Opaque(const LaidOutPicture& picture, PictureFormat format) {
  if (!picture.transparentBackground || FormatShowsTransparency(format)) return PDF417_OK;
  const char* name = format == PictureFormat::kBmp ? "BMP" : format == PictureFormat::kWmf ? "WMF" : "EMF";
  return Fail(PDF417_ERROR_INVALID_VALUE, std::string("background-color: transparent, but ") + name +
                                              " has no transparency; PNG and SVG have");
}

int Render(const LaidOutPicture& picture, PictureFormat format, std::vector<std::uint8_t>& bytes) {
  if (const int code = Opaque(picture, format)) return code;
  if (format == PictureFormat::kWmf &&
      (picture.Width() > kLargestMetafileSide || picture.Height() > kLargestMetafileSide)) {
    return Fail(PDF417_ERROR_IMAGE_TOO_LARGE,
                "the image is " + Count(picture.Width()) + " x " + Count(picture.Height()) +
                    " pixels; a Windows metafile holds " + Count(kLargestMetafileSide) + " at most each way");
  }
  if (!RenderPicture(picture, format, bytes)) return Fail(PDF417_ERROR_OUT_OF_MEMORY);
  return PDF417_OK;
}

// The one place a file is written, so that a more precise reason can come
// through from the platform.
int WriteWhole(const char* path, const std::vector<std::uint8_t>& bytes) {
  std::string reason;
  bool oldFileKept = false;
  if (platform::ReplaceFile(path, {platform::Bytes(bytes)}, &reason, &oldFileKept)) return PDF417_OK;
  // One sentence: a reason that already says "cannot write" and the name stands alone.
  if (reason.empty()) reason = "the file could not be written";
  if (!reason.starts_with("cannot write ")) reason = "cannot write " + Quoted(path) + ": " + reason;
  return Fail(PDF417_ERROR_CANNOT_WRITE, reason + (oldFileKept ? "; the old file stays as it was" : ""));
}

// Runs one call, turning an exception into its code: nothing may leave
// through the C interface.
template <typename Call>
int Guarded(Call call) {
  Clear();
  try {
    return call();
  } catch (const std::bad_alloc&) {
    return Fail(PDF417_ERROR_OUT_OF_MEMORY);
  } catch (...) {
    return Fail(PDF417_ERROR_OUT_OF_MEMORY, "unexpected failure");
  }
}

int NullArgument(const char* name) {
  return Fail(PDF417_ERROR_INVALID_ARGUMENT, std::string(name) + " is NULL");
}

int WriteFile(const LaidOutPicture& picture, const char* format, const char* path) {
  if (path == nullptr) return NullArgument("path");
  if (*path == '\0') return Fail(PDF417_ERROR_INVALID_ARGUMENT, "the path is empty");
  PictureFormat chosen{};
  if (const int code = FormatOf(format, path, chosen)) return code;
  std::vector<std::uint8_t> bytes;
  if (const int code = Render(picture, chosen, bytes)) return code;
  return WriteWhole(path, bytes);
}

// A block of `size` zero bytes for the caller to free with pdf417_free.
std::uint8_t* ZeroedBlock(std::uint64_t size) {
  if (size == 0 || size > std::numeric_limits<std::size_t>::max() / 2) return nullptr;
  return static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(size), 1));
}

int WriteMemory(const LaidOutPicture& picture, const char* format, unsigned char** data, size_t* size) {
  if (data == nullptr) return NullArgument("data");
  if (size == nullptr) return NullArgument("size");
  if (format == nullptr || *format == '\0') {
    return Fail(PDF417_ERROR_UNKNOWN_FORMAT, "no format given, and memory has no file name to take it from");
  }
  PictureFormat chosen{};
  if (const int code = FormatOf(format, nullptr, chosen)) return code;
  if (const int code = Opaque(picture, chosen)) return code;
  if (chosen == PictureFormat::kBmp) {
    // Drawn straight into the block the caller gets.
    const std::uint64_t bytes = BmpFileSize(picture);
    if (bytes == 0) return Fail(PDF417_ERROR_OUT_OF_MEMORY);
    std::uint8_t* block = ZeroedBlock(bytes);
    if (block == nullptr) return Fail(PDF417_ERROR_OUT_OF_MEMORY);
    WriteBmp(picture, block);
    *data = block;
    *size = static_cast<std::size_t>(bytes);
    return PDF417_OK;
  }
  std::vector<std::uint8_t> bytes;
  if (const int code = Render(picture, chosen, bytes)) return code;
  auto* copy = static_cast<unsigned char*>(std::malloc(bytes.size()));
  if (copy == nullptr) return Fail(PDF417_ERROR_OUT_OF_MEMORY);
  std::memcpy(copy, bytes.data(), bytes.size());
  *data = copy;
  *size = bytes.size();
  return PDF417_OK;
}

int WritePixelsOf(const LaidOutPicture& picture, unsigned char** pixels, size_t* size, int* row_bytes) {
  if (pixels == nullptr) return NullArgument("pixels");
  if (size == nullptr) return NullArgument("size");
  if (row_bytes == nullptr) return NullArgument("row_bytes");
  const std::uint64_t stride = PixelRowBytes(picture);
  const std::uint64_t bytes = stride * static_cast<std::uint64_t>(picture.Height());
  std::uint8_t* block = ZeroedBlock(bytes);
  if (block == nullptr) return Fail(PDF417_ERROR_OUT_OF_MEMORY);
  WritePixels(picture, block);
  *pixels = block;
  *size = static_cast<std::size_t>(bytes);
  *row_bytes = static_cast<int>(stride);
  return PDF417_OK;
}

static_assert(PDF417_STREAM_ID_BYTES == kMacroWindow);

// The caller's input, through its read function. It counts and hashes what
// passes, keeps the latest bytes for the message about a byte that cannot be
// encoded, and turns a failed read into a recorded failure and the end of the
// input, which the caller of the splitter then checks before it hands out
// what the splitter made.
class StreamInput {
 public:
  StreamInput(pdf417_read_fn read, void* context) : read_(read), context_(context) {}

  std::size_t Read(std::uint8_t* buffer, std::size_t size) {
    std::size_t given = 0;
    if (ahead_ < early_.size()) {
      given = std::min(size, early_.size() - ahead_);
      std::copy_n(early_.begin() + static_cast<std::ptrdiff_t>(ahead_), given, buffer);
      ahead_ += given;
    } else if (!ended_ && code_ == PDF417_OK) {
      const long got = read_(context_, buffer, size);
      if (got == -1) {
        code_ = PDF417_ERROR_CANNOT_READ;
        why_ = "the read function failed after " + Count(static_cast<long long>(total_)) + " bytes";
      } else if (got < 0 || static_cast<unsigned long>(got) > size) {
        code_ = PDF417_ERROR_INVALID_ARGUMENT;
        why_ = "the read function returned " + Count(got) + " for a buffer of " +
               Count(static_cast<long long>(size)) + " bytes";
      } else {
        given = static_cast<std::size_t>(got);
        ended_ = given == 0;
      }
    }
    const std::span<const std::uint8_t> bytes(buffer, given);
    hash_ = Hash(hash_, bytes);
    for (const std::uint8_t b : bytes) recent_[static_cast<std::size_t>(total_++ % recent_.size())] = b;
    return given;
  }

  // Reads the first `size` bytes ahead, to be given again by Read; false on a failure.
  bool ReadAhead(std::size_t size) {
    early_.resize(size);
    std::size_t have = 0;
    while (have < size && !ended_ && code_ == PDF417_OK) {
      const long got = read_(context_, early_.data() + have, size - have);
      if (got == -1) {
        code_ = PDF417_ERROR_CANNOT_READ;
        why_ = "the read function failed after " + Count(static_cast<long long>(have)) + " bytes";
      } else if (got < 0 || static_cast<unsigned long>(got) > size - have) {
        code_ = PDF417_ERROR_INVALID_ARGUMENT;
        why_ = "the read function returned " + Count(got) + " for a buffer of " +
               Count(static_cast<long long>(size - have)) + " bytes";
      } else {
        have += static_cast<std::size_t>(got);
        ended_ = got == 0;
      }
    }
    early_.resize(have);
    return code_ == PDF417_OK;
  }
  std::span<const std::uint8_t> Early() const { return early_; }

  // Back to the start for the second reading.
  void Restart() {
    total_ = 0;
    hash_ = kHashStart;
    ended_ = false;
  }

  int code() const { return code_; }
  const std::string& why() const { return why_; }
  std::uint64_t total() const { return total_; }
  std::uint32_t hash() const { return hash_; }
  // A byte of the last few kilobytes read, by its offset in the input.
  std::uint8_t ByteAt(std::size_t offset) const { return recent_[offset % recent_.size()]; }

 private:
  pdf417_read_fn read_;
  void* context_;
  std::vector<std::uint8_t> early_;
  std::size_t ahead_ = 0;
  bool ended_ = false;
  int code_ = PDF417_OK;
  std::string why_;
  std::uint64_t total_ = 0;
  std::uint32_t hash_ = kHashStart;
  // More than the splitter holds: the byte it stopped at is among them.
  std::array<std::uint8_t, 2 * kMacroWindow> recent_{};
};

int Stream(const Options& o, StreamInput& input, pdf417_rewind_fn rewind, void* readContext, pdf417_symbol_fn take,
           void* takeContext) {
  if (rewind == nullptr && o.macroSegmentCount) {
    return Fail(PDF417_ERROR_INVALID_ARGUMENT,
                "the segment count must be known before the first symbol: give a rewind function for a second "
                "reading of the input, or set macro-segment-count to false");
  }
  ModulePixels geometry;
  if (const int code = ComputeGeometry(o, geometry)) return code;
  if (const std::string why = o.micro ? MicroOptionConflict(o) : SequenceRowsConflict(o); !why.empty()) {
    return Fail(PDF417_ERROR_INVALID_VALUE, why);
  }
  const EncodeRequest request = RequestFor(o, geometry);
  auto readFailure = [&input](const std::string& where) { return Fail(input.code(), input.why() + where); };
  auto empty = [] { return Fail(PDF417_ERROR_EMPTY_DATA, "no data to encode; allow-empty makes a symbol without any"); };

  MacroOptions macro;
  long count = 0;
  std::uint64_t firstTotal = 0;
  std::uint32_t firstHash = 0;
  if (rewind != nullptr) {
    // The first reading: the count, the file ID, and every refusal that the
    // data alone can cause, before any symbol is made. The automatic ID has
    // six digits whatever the data, so the count needs no real one.
    const MacroOptions counting = MacroOptionsFor(o, kHashStart);
    const MacroCount counted = CountMacroSymbols(
        request, counting, [&input](std::uint8_t* buffer, std::size_t size) { return input.Read(buffer, size); });
    if (input.code() != PDF417_OK) return readFailure(", on the first reading");
    if (counted.result.status != EncodeStatus::kOk) {
      const long symbols = counted.symbols > kMaxMacroSegments ? -1 : 0;
      const int code = SequenceFailure(o, counted.result, symbols, input.ByteAt(counted.result.badOffset));
      if (symbols < 0) lastError += "; reading stopped after " + Count(static_cast<long long>(input.total())) + " bytes";
      return code;
    }
    if (input.total() == 0 && !o.allowEmpty) return empty();
    count = counted.symbols;
    firstTotal = input.total();
    firstHash = input.hash();
    macro = MacroOptionsFor(o, firstHash);
    if (rewind(readContext) != 0) {
      return Fail(PDF417_ERROR_CANNOT_READ, "the rewind function failed after the first reading of " +
                                                Count(static_cast<long long>(firstTotal)) + " bytes");
    }
    input.Restart();
  } else {
    // One reading: the ID from the bytes that the first symbol is cut from.
    if (!input.ReadAhead(kMacroWindow)) return readFailure("");
    if (input.Early().empty() && !o.allowEmpty) return empty();
    macro = MacroOptionsFor(o, input.Early());
  }

  auto changed = [&](const std::string& what) {
    return Fail(PDF417_ERROR_CANNOT_READ, "the input gave other bytes on its second reading (" + what +
                                              "); the symbols taken are not of one input");
  };
  MacroSplitter splitter(request, macro,
                         [&input](std::uint8_t* buffer, std::size_t size) { return input.Read(buffer, size); }, count);
  while (!splitter.Done()) {
    const int index = splitter.NextIndex();
    const std::string where = index == 0 ? std::string(" before the first symbol")
                                         : " after " + Count(index) + (index == 1 ? " symbol" : " symbols");
    if (index == kMaxMacroSegments) {
      return Fail(PDF417_ERROR_DATA_TOO_LONG,
                  "the data needs more than the 99,999 symbols that a Macro PDF417 sequence has at most; "
                  "reading stopped after " + Count(static_cast<long long>(input.total())) + " bytes" + where);
    }
    pdf417_symbol made;
    const EncodeResult result = splitter.Next(made.codewords);
    if (input.code() != PDF417_OK) return readFailure(where);
    if (result.status == EncodeStatus::kInvalidMacro && count > 0) {
      return changed(Count(count) + " symbols counted, the stream was cut otherwise" + where);
    }
    if (result.status != EncodeStatus::kOk) {
      const int code = SequenceFailure(o, result, 0, input.ByteAt(result.badOffset));
      lastError += where;
      return code;
    }
    const MacroControl control{index, macro.fileId, macro.segmentCount ? static_cast<int>(count) : 0, macro.fileName,
                               splitter.Done()};
    if (const int code = Finish(o, geometry, result, &control, made)) {
      lastError += where;
      return code;
    }
    const auto segment = splitter.LastSegment();
    const int known = rewind != nullptr ? static_cast<int>(count) : 0;
    if (const int stop = take(takeContext, &made, index, known, segment.data(), segment.size()); stop != 0) {
      // The symbol function's own call into the library may have said why.
      const std::string said = lastError;
      return Fail(stop, "the symbol function stopped the sequence at symbol " + Count(index) + " with " +
                            std::to_string(stop) + (said.empty() ? std::string() : ": " + said));
    }
    Clear();
  }
  if (rewind != nullptr && (input.total() != firstTotal || input.hash() != firstHash)) {
    return changed(Count(static_cast<long long>(firstTotal)) + " bytes, then " +
                   Count(static_cast<long long>(input.total())));
  }
  return PDF417_OK;
}

}  // namespace

extern "C" {

pdf417_options* pdf417_options_new(void) {
  Clear();
  auto* options = new (std::nothrow) pdf417_options;
  if (options == nullptr) Fail(PDF417_ERROR_OUT_OF_MEMORY);
  return options;
}

pdf417_options* pdf417_options_copy(const pdf417_options* options) {
  Clear();
  if (options == nullptr) {
    NullArgument("options");
    return nullptr;
  }
  auto* copy = new (std::nothrow) pdf417_options(*options);
  if (copy == nullptr) Fail(PDF417_ERROR_OUT_OF_MEMORY);
  return copy;
}

void pdf417_options_free(pdf417_options* options) { delete options; }

int pdf417_options_set(pdf417_options* options, const char* name, const char* value) {
  return Guarded([&]() -> int {
    if (options == nullptr) return NullArgument("options");
    if (name == nullptr) return NullArgument("name");
    if (value == nullptr) return NullArgument("value");
    std::string message;
    switch (SetOption(options->options, name, value, message)) {
      case OptionStatus::kOk: return PDF417_OK;
      case OptionStatus::kUnknownName: return Fail(PDF417_ERROR_UNKNOWN_OPTION, message);
      default: return Fail(PDF417_ERROR_INVALID_VALUE, message);
    }
  });
}

int pdf417_encode(const pdf417_options* options, const void* data, size_t size, pdf417_symbol** symbol) {
  return Guarded([&]() -> int {
    if (options == nullptr) return NullArgument("options");
    if (data == nullptr && size > 0) return NullArgument("data");
    if (symbol == nullptr) return NullArgument("symbol");
    return Encode(options->options, data, size, symbol);
  });
}

void pdf417_symbol_free(pdf417_symbol* symbol) { delete symbol; }

int pdf417_sequence_new(const pdf417_options* options, const void* data, size_t size, pdf417_sequence** sequence) {
  return Guarded([&]() -> int {
    if (options == nullptr) return NullArgument("options");
    if (data == nullptr && size > 0) return NullArgument("data");
    if (sequence == nullptr) return NullArgument("sequence");
    const Options& o = options->options;
    if (size == 0 && !o.allowEmpty) {
      return Fail(PDF417_ERROR_EMPTY_DATA, "no data to encode; allow-empty makes a symbol without any");
    }
    ModulePixels geometry;
    if (const int code = ComputeGeometry(o, geometry)) return code;
    if (const std::string why = o.micro ? MicroOptionConflict(o) : SequenceRowsConflict(o); !why.empty()) {
      return Fail(PDF417_ERROR_INVALID_VALUE, why);
    }
    auto made = std::make_unique<pdf417_sequence>();
    made->options = o;
    Prepared text;
    const auto given = size > 0 ? std::span(static_cast<const std::uint8_t*>(data), size) : std::span<const std::uint8_t>();
    if (const int code = PrepareData(o, given, text)) return code;
    made->data.assign(text.bytes.begin(), text.bytes.end());
    made->eci = text.eci;
    made->charset = text.charset;
    EncodeRequest request = RequestFor(o, geometry);
    request.eci = made->eci;
    made->cut = std::make_unique<MacroSequence>(request, MacroOptionsFor(o, made->data), made->data);
    const EncodeResult& status = made->cut->status();
    if (status.status != EncodeStatus::kOk) {
      const std::uint8_t byte = status.badOffset < made->data.size() ? made->data[status.badOffset] : 0;
      return SequenceFailure(o, status, made->cut->Count(), byte);
    }
    *sequence = made.release();
    return PDF417_OK;
  });
}

void pdf417_sequence_free(pdf417_sequence* sequence) { delete sequence; }

int pdf417_sequence_count(const pdf417_sequence* sequence, int* count) {
  Clear();
  if (sequence == nullptr) return NullArgument("sequence");
  if (count == nullptr) return NullArgument("count");
  *count = sequence->cut->Count();
  return PDF417_OK;
}

int pdf417_sequence_symbol(const pdf417_sequence* sequence, int index, pdf417_symbol** symbol) {
  return Guarded([&]() -> int {
    if (sequence == nullptr) return NullArgument("sequence");
    if (symbol == nullptr) return NullArgument("symbol");
    const int count = sequence->cut->Count();
    if (index < 0 || index >= count) {
      return Fail(PDF417_ERROR_INVALID_ARGUMENT,
                  "symbol " + std::to_string(index) + " of a sequence of " + Count(count) + " (0 to " +
                      Count(count - 1) + ")");
    }
    const MacroControl control = sequence->cut->Control(index);
    const auto segment = sequence->cut->Segment(index);
    Prepared prepared;
    prepared.eci = sequence->eci;
    prepared.charset = sequence->charset;
    return Encode(sequence->options, segment.data(), segment.size(), symbol, &control, &prepared);
  });
}

int pdf417_sequence_stream(const pdf417_options* options, pdf417_read_fn read, pdf417_rewind_fn rewind,
                           void* read_context, pdf417_symbol_fn take, void* take_context) {
  return Guarded([&]() -> int {
    if (options == nullptr) return NullArgument("options");
    if (read == nullptr) return NullArgument("read");
    if (take == nullptr) return NullArgument("take");
    const Options& o = options->options;
    if (o.charset.empty()) {
      StreamInput input(read, read_context);
      return Stream(o, input, rewind, read_context, take, take_context);
    }
    // Text in a set: converted as it is read, and the set's ECI in every
    // symbol, ASCII or not, since it must be known before the first; auto
    // is UTF-8, since ISO-8859-1 would need all of the text first.
    if (o.eci != kNoEci) {
      Prepared unused;
      return PrepareData(o, {}, unused);  // the refusal of both at once, as for data in memory
    }
    const CharacterSet& set = *FindCharacterSet(o.charset == "auto" ? "utf-8" : o.charset);
    Options converted = o;
    converted.charset.clear();
    converted.eci = set.eci;
    struct Source {
      pdf417_read_fn read;
      pdf417_rewind_fn rewind;
      void* context;
      StreamConverter* converter;
    };
    StreamConverter converter(set, [&](std::uint8_t* buffer, std::size_t size) { return read(read_context, buffer, size); });
    Source source{read, rewind, read_context, &converter};
    const pdf417_read_fn readText = [](void* context, unsigned char* buffer, std::size_t size) {
      return static_cast<Source*>(context)->converter->Read(buffer, size);
    };
    const pdf417_rewind_fn rewindText = [](void* context) {
      auto* s = static_cast<Source*>(context);
      s->converter->Restart();
      return s->rewind(s->context);
    };
    StreamInput input(readText, &source);
    const int code = Stream(converted, input, rewind ? rewindText : nullptr, &source, take, take_context);
    const Conversion& failed = converter.failure();
    if (failed.status != ConvertStatus::kOk) return TextFailure(failed, set.name);
    return code;
  });
}

int pdf417_symbol_info(const pdf417_symbol* symbol, int* rows, int* columns, int* image_width,
                       int* image_height) {
  Clear();
  if (symbol == nullptr) return NullArgument("symbol");
  if (rows) *rows = symbol->details.rows;
  if (columns) *columns = symbol->details.columns;
  if (image_width) *image_width = symbol->details.image_width;
  if (image_height) *image_height = symbol->details.image_height;
  return PDF417_OK;
}

// Callers built against the first struct have room for its fields only.
constexpr std::size_t kFirstDetailsSize = offsetof(pdf417_details, recommended_ec_level);
static_assert(kFirstDetailsSize == 76, "the first struct ends with macro_count");

int pdf417_symbol_details(const pdf417_symbol* symbol, pdf417_details* details) {
  return pdf417_symbol_details_sized(symbol, details, kFirstDetailsSize);
}

int pdf417_symbol_details_sized(const pdf417_symbol* symbol, pdf417_details* details, size_t size) {
  Clear();
  if (symbol == nullptr) return NullArgument("symbol");
  if (details == nullptr) return NullArgument("details");
  if (size < kFirstDetailsSize) {
    return Fail(PDF417_ERROR_INVALID_ARGUMENT, "a details struct of " + Count(static_cast<long long>(size)) +
                                                   " bytes; the smallest has " +
                                                   Count(static_cast<long long>(kFirstDetailsSize)));
  }
  std::memcpy(details, &symbol->details, std::min(size, sizeof(pdf417_details)));
  return PDF417_OK;
}

pdf417_picture* pdf417_picture_new(const pdf417_symbol* symbol, const pdf417_options* picture) {
  pdf417_picture* made = nullptr;
  Guarded([&]() -> int {
    if (symbol == nullptr) return NullArgument("symbol");
    const PictureGeometry geometry = picture != nullptr ? GeometryOf(picture->options) : symbol->geometry;
    auto laid = std::make_unique<pdf417_picture>();
    laid->grid = symbol->grid;
    if (const LayoutStatus status = LayOutPicture(laid->grid, geometry, laid->laid); status != LayoutStatus::kOk) {
      return LayoutFailure(status, geometry, laid->laid);
    }
    made = laid.release();
    return PDF417_OK;
  });
  return made;
}

void pdf417_picture_free(pdf417_picture* picture) { delete picture; }

int pdf417_picture_size(const pdf417_picture* picture, int* width, int* height) {
  Clear();
  if (picture == nullptr) return NullArgument("picture");
  if (width) *width = picture->laid.Width();
  if (height) *height = picture->laid.Height();
  return PDF417_OK;
}

int pdf417_picture_write_file(const pdf417_picture* picture, const char* format, const char* path) {
  return Guarded([&]() -> int {
    if (picture == nullptr) return NullArgument("picture");
    return WriteFile(picture->laid, format, path);
  });
}

int pdf417_picture_write_memory(const pdf417_picture* picture, const char* format, unsigned char** data,
                                size_t* size) {
  return Guarded([&]() -> int {
    if (picture == nullptr) return NullArgument("picture");
    return WriteMemory(picture->laid, format, data, size);
  });
}

int pdf417_picture_write_pixels(const pdf417_picture* picture, unsigned char** pixels, size_t* size,
                                int* row_bytes) {
  return Guarded([&]() -> int {
    if (picture == nullptr) return NullArgument("picture");
    return WritePixelsOf(picture->laid, pixels, size, row_bytes);
  });
}

int pdf417_symbol_modules(const pdf417_symbol* symbol, unsigned char** bits, size_t* size, int* rows, int* width,
                          int* row_bytes) {
  Clear();
  if (symbol == nullptr) return NullArgument("symbol");
  if (bits == nullptr) return NullArgument("bits");
  if (size == nullptr) return NullArgument("size");
  const ModuleGrid& grid = symbol->grid;
  // The compact form's trailing space is the quiet zone's, not a module.
  const int modules = symbol->details.row_modules;
  const int stride = (modules + 7) / 8;
  const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(grid.rows);
  auto* block = static_cast<std::uint8_t*>(std::malloc(bytes));
  if (block == nullptr) return Fail(PDF417_ERROR_OUT_OF_MEMORY);
  for (int r = 0; r < grid.rows; ++r) {
    const std::uint64_t* words = grid.Row(r);
    std::uint8_t* out = block + static_cast<std::size_t>(r) * stride;
    for (int i = 0; i < stride; ++i) out[i] = static_cast<std::uint8_t>(words[i / 8] >> (56 - 8 * (i % 8)));
    if (modules % 8 != 0) out[stride - 1] &= static_cast<std::uint8_t>(0xFF00u >> (modules % 8));
  }
  *bits = block;
  *size = bytes;
  if (rows) *rows = grid.rows;
  if (width) *width = modules;
  if (row_bytes) *row_bytes = stride;
  return PDF417_OK;
}

int pdf417_symbol_codewords(const pdf417_symbol* symbol, unsigned short** codewords, size_t* count) {
  Clear();
  if (symbol == nullptr) return NullArgument("symbol");
  if (codewords == nullptr) return NullArgument("codewords");
  if (count == nullptr) return NullArgument("count");
  const auto n = static_cast<std::size_t>(symbol->codewords.codewordCount);
  auto* block = static_cast<unsigned short*>(std::malloc(n * sizeof(unsigned short)));
  if (block == nullptr) return Fail(PDF417_ERROR_OUT_OF_MEMORY);
  std::copy_n(symbol->codewords.codewords.begin(), n, block);
  *codewords = block;
  *count = n;
  return PDF417_OK;
}

int pdf417_write_file(const pdf417_symbol* symbol, const char* format, const char* path) {
  return Guarded([&]() -> int {
    if (symbol == nullptr) return NullArgument("symbol");
    return WriteFile(symbol->picture, format, path);
  });
}

int pdf417_write_memory(const pdf417_symbol* symbol, const char* format, unsigned char** data, size_t* size) {
  return Guarded([&]() -> int {
    if (symbol == nullptr) return NullArgument("symbol");
    return WriteMemory(symbol->picture, format, data, size);
  });
}

int pdf417_write_pixels(const pdf417_symbol* symbol, unsigned char** pixels, size_t* size, int* row_bytes) {
  return Guarded([&]() -> int {
    if (symbol == nullptr) return NullArgument("symbol");
    return WritePixelsOf(symbol->picture, pixels, size, row_bytes);
  });
}

void pdf417_free(void* data) { std::free(data); }

const char* pdf417_error_text(int code) {
  switch (code) {
    case PDF417_OK: return "no error";
    case PDF417_ERROR_INVALID_ARGUMENT: return "invalid argument";
    case PDF417_ERROR_UNKNOWN_OPTION: return "unknown option";
    case PDF417_ERROR_INVALID_VALUE: return "invalid option value";
    case PDF417_ERROR_DATA_TOO_LONG: return "the data does not fit one symbol";
    case PDF417_ERROR_IMAGE_TOO_SMALL: return "the symbol is larger than the image";
    case PDF417_ERROR_MODULE_TOO_SMALL: return "a module or a row is less than one pixel";
    case PDF417_ERROR_IMAGE_TOO_LARGE: return "the image is too large";
    case PDF417_ERROR_CANNOT_WRITE: return "cannot write the file";
    case PDF417_ERROR_OUT_OF_MEMORY: return "out of memory";
    case PDF417_ERROR_UNKNOWN_FORMAT: return "unknown format";
    case PDF417_ERROR_EMPTY_DATA: return "no data";
    case PDF417_ERROR_DATA_NOT_ENCODABLE: return "the data cannot be encoded with the chosen compaction";
    case PDF417_ERROR_CANNOT_READ: return "cannot read the data";
    default: return "unknown error";
  }
}

const char* pdf417_last_error(void) { return lastError.c_str(); }

// The option catalogue, the format of a name and the version: what the tool
// and the bindings ask instead of keeping copies of their own.

const char* pdf417_option_name(int index) {
  const auto catalogue = OptionCatalogue();
  if (index < 0 || static_cast<std::size_t>(index) >= catalogue.size()) return nullptr;
  return catalogue[static_cast<std::size_t>(index)].name.data();
}

int pdf417_option_info_get(int index, pdf417_option_info* info) {
  Clear();
  if (info == nullptr) return NullArgument("info");
  if (info->size < sizeof(pdf417_option_info)) {
    return Fail(PDF417_ERROR_INVALID_ARGUMENT, "info->size is " + std::to_string(info->size) + "; set it to " +
                                                   std::to_string(sizeof(pdf417_option_info)));
  }
  const auto catalogue = OptionCatalogue();
  if (index < 0 || static_cast<std::size_t>(index) >= catalogue.size()) {
    return Fail(PDF417_ERROR_INVALID_ARGUMENT, "option " + std::to_string(index) + " of " +
                                                   std::to_string(catalogue.size()) + " (0 to " +
                                                   std::to_string(catalogue.size() - 1) + ")");
  }
  // The catalogue's texts are literals, each ending in a zero byte.
  const OptionEntry& entry = catalogue[static_cast<std::size_t>(index)];
  info->name = entry.name.data();
  info->type = entry.type.data();
  info->values = entry.values.data();
  info->default_value = entry.defaultValue.data();
  info->help = entry.help.data();
  info->picture = entry.picture ? 1 : 0;
  return PDF417_OK;
}

int pdf417_options_get(const pdf417_options* options, const char* name, char* buffer, size_t size) {
  return Guarded([&]() -> int {
    if (options == nullptr) return NullArgument("options");
    if (name == nullptr) return NullArgument("name");
    if (buffer == nullptr) return NullArgument("buffer");
    const OptionEntry* entry = FindOption(name);
    if (entry == nullptr) {
      std::string message;
      Options scratch;
      SetOption(scratch, name, "", message);  // the message of an unknown name, worded once
      return Fail(PDF417_ERROR_UNKNOWN_OPTION, message);
    }
    const std::string value = entry->get(options->options);
    if (value.size() >= size) {
      if (size > 0) buffer[0] = '\0';
      return Fail(PDF417_ERROR_INVALID_ARGUMENT, std::string(entry->name) + " needs a buffer of " +
                                                     std::to_string(value.size() + 1) + " bytes, not " +
                                                     std::to_string(size));
    }
    std::memcpy(buffer, value.c_str(), value.size() + 1);
    return PDF417_OK;
  });
}

int pdf417_format_from_path(const char* path, const char** format) {
  Clear();
  if (path == nullptr) return NullArgument("path");
  if (format == nullptr) return NullArgument("format");
  const std::string_view p = path;
  const std::size_t slash = p.find_last_of('/');
  const std::string_view base = slash == std::string_view::npos ? p : p.substr(slash + 1);
  const std::size_t dot = base.find_last_of('.');
  // A name that only starts with a dot (".png", a hidden file) has none.
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == base.size()) {
    *format = nullptr;
    return PDF417_OK;
  }
  const std::string_view extension = base.substr(dot + 1);
  for (const char* known : {"bmp", "wmf", "emf", "png", "svg"}) {
    const std::string_view word = known;
    bool same = extension.size() == word.size();
    for (std::size_t i = 0; same && i < word.size(); ++i) same = (extension[i] | 0x20) == word[i];
    if (same) return *format = known, PDF417_OK;
  }
  const std::string shown(extension.substr(0, 16));
  return Fail(PDF417_ERROR_UNKNOWN_FORMAT, "unknown format " + Quoted(shown.c_str()) + " in the name " +
                                               Quoted(path) + "; bmp, wmf, emf, png or svg");
}

const char* pdf417_version(void) { return PDF417_VERSION_STRING; }

}  // extern "C"
