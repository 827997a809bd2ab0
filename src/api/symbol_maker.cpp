// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "api/symbol_maker.h"

#include <cstdio>
#include <memory>
#include <string>

#include "api/micro_options.h"
#include "encoder/exact_rows.h"
#include "encoder/macro_control.h"
#include "encoder/micro_encode.h"
#include "encoder/symbol_dimensions.h"
#include "render/micro_grid.h"

namespace pdf417 {
namespace {

// Turns options and data into a finished symbol, or into a failure whose message says what did not
// fit. MakeSymbol leads: it works out the module size, converts the text to its character set,
// encodes the codewords and passes them to FinishSymbol, which builds the grid, lays out the
// picture and fills in the details. The module size has to come before the encoding, because the
// encoder's request carries the row height in modules. The caller's pointer is set only after all
// of these steps have succeeded. The other functions map options to the input of a stage or word
// its failures.
std::string CompactionName(Compaction compaction) {
  switch (compaction) {
    case Compaction::kText: return "text";
    case Compaction::kNumeric: return "numeric";
    case Compaction::kByte: return "byte";
    default: return "automatic";
  }
}

std::string CodePoint(char32_t c) {
  // Room for "U+", the eight hex digits a 32-bit value can take, and the zero. Short values are
  // padded to four digits, as in U+00E9.
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

// How many symbols a Macro PDF417 sequence would take, for the message of
// data too long for one: "" when that cannot be said cheaply.
std::string MacroAdvice(const Options& o, const ModulePixels& geometry, std::span<const std::uint8_t> data) {
  const MacroCount count = CountMacroSymbols(RequestFor(o, geometry), MacroOptionsFor(o, data), data);
  // A failed count only drops the advice; the caller still reports that the data is too long.
  if (count.result.status != EncodeStatus::kOk) return "";
  return "; the macro option spreads it over " + Count(count.symbols) + " symbols";
}

// What a picture adds to its symbol's details.
void PictureDetails(const PictureGeometry& g, const LaidOutPicture& p, pdf417_details& d) {
  d.dpi = g.dpi;
  // A module width given in pixels reports 0 here, so that the option's dimension does not stand
  // beside it as if both were asked for.
  d.x_dimension = g.moduleWidth == 0 ? g.xDimension : 0.0;
  d.module_width = p.module.moduleWidth;
  d.row_height = p.module.rowHeight;
  d.image_width = p.Width();
  d.image_height = p.Height();
  d.quiet_zone = p.quietZone;
  d.orientation = 90 * p.placement.orientation;
}

}  // namespace

// Copies the options across unchanged, except for the quiet zone and the SVG unit, which are
// worked out here.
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
  // Units 2 force millimetres and 0 decides by whether a physical size was asked for: a dpi that
  // was set, or an x-dimension other than the default. An x-dimension set to exactly the default
  // therefore counts as not asked for.
  g.svgInMillimetres = o.svgUnits == 2 || (o.svgUnits == 0 && (o.dpiSet || o.xDimension != Options{}.xDimension));
  g.maxPixels = o.maxPixels;
  return g;
}

// The cases for a module's size read only `p.module`, which lets ComputeGeometry pass a picture
// with nothing else filled in. kOk gives the empty Status, so a caller can return the result
// directly.
Status LayoutFailure(LayoutStatus status, const PictureGeometry& g, const LaidOutPicture& p) {
  const ModulePixels& m = p.module;
  switch (status) {
    case LayoutStatus::kOk: return {};
    case LayoutStatus::kModuleTooSmall:
      return Failure(PDF417_ERROR_MODULE_TOO_SMALL,
                     "a module would be " + Decimal(m.exactModule) + " pixels wide and a row " + Decimal(m.exactRow) +
                         " pixels high at " + std::to_string(g.dpi) + " dpi; each needs one pixel at least");
    case LayoutStatus::kModuleTooLarge:
      return Failure(PDF417_ERROR_IMAGE_TOO_LARGE, "a module would be " + Count(m.wholeModule) +
                                                       " pixels wide and a row " + Count(m.wholeRow) + " pixels high");
    case LayoutStatus::kImageTooLarge:
      return Failure(PDF417_ERROR_IMAGE_TOO_LARGE, "the image would be " + Count(p.neededWidth) + " x " +
                                                       Count(p.neededHeight) + " pixels, " +
                                                       Count(kLargestImageSide) + " at most each way");
    case LayoutStatus::kImageTooSmall:
      return Failure(PDF417_ERROR_IMAGE_TOO_SMALL,
                     "the symbol with its quiet zone is " + Count(p.neededWidth) + " x " + Count(p.neededHeight) +
                         " pixels, the image " + Count(p.Width()) + " x " + Count(p.Height()));
    case LayoutStatus::kTooManyPixels:
      // The product is widened to 64 bits first: 100000 x 100000 is 10,000,000,000, which 32 bits
      // cannot hold.
      return Failure(PDF417_ERROR_IMAGE_TOO_LARGE,
                     "the image would be " + Count(p.Width()) + " x " + Count(p.Height()) + " = " +
                         Count(std::int64_t{p.Width()} * p.Height()) + " pixels, more than max-pixels (" +
                         Count(g.maxPixels) + ") allows");
    case LayoutStatus::kOutOfRange: break;
  }
  // Reached by kOutOfRange and by a value that is no enumerator, so each path returns a Status.
  return Failure(PDF417_ERROR_IMAGE_TOO_LARGE, "the picture leaves the 32-bit range of its coordinates");
}

Status ComputeGeometry(const Options& o, ModulePixels& module) {
  const PictureGeometry g = GeometryOf(o);
  LaidOutPicture failed;
  const LayoutStatus status = ComputeModulePixels(g, failed.module);
  // Copied out on failure too, so the caller must look at the Status before using the module.
  module = failed.module;
  return LayoutFailure(status, g, failed);
}

std::uint32_t Hash(std::uint32_t hash, std::span<const std::uint8_t> data) {
  // The product wraps modulo 2^32, as unsigned arithmetic defines. The result is the whole state:
  // pieces hashed in order, each starting from the last result, give the hash of the joined data,
  // and an empty piece leaves it unchanged.
  for (const std::uint8_t b : data) hash = (hash ^ b) * 16777619u;
  return hash;
}

MacroOptions MacroOptionsFor(const Options& o, std::uint32_t hash) {
  MacroOptions macro;
  macro.fileId = o.macroFileId;
  if (macro.fileId.empty()) {
    char id[8];
    // Two groups of three digits, each at most 899, fill seven of the eight bytes with the zero.
    // The hash of no data, 2166136261, leaves 61 and then 218, which gives "061218". The zero
    // padding keeps the length at six.
    std::snprintf(id, sizeof id, "%03u%03u", hash % 900, hash / 900 % 900);
    macro.fileId = id;
  }
  macro.fileName = o.macroFileName;
  macro.segmentCount = o.macroSegmentCount;
  return macro;
}

MacroOptions MacroOptionsFor(const Options& o, std::span<const std::uint8_t> data) {
  // The ID follows the bytes as passed: the same text before and after conversion can give two
  // IDs, so all symbols of one sequence need it made from the same form.
  return MacroOptionsFor(o, Hash(kHashStart, data));
}

EncodeRequest RequestFor(const Options& o, const ModulePixels& geometry) {
  EncodeRequest request;
  request.compaction = o.compaction;
  request.ecLevel = o.ecLevel;
  request.columns = o.columns;
  request.minimumRows = o.minimumRows;
  // The cast keeps the fraction: a row of 7 pixels with modules of 2 is 3.5 modules high. The
  // geometry must come from a ComputeGeometry that succeeded, since a module width of zero gives
  // no ratio.
  request.rowHeightModules = static_cast<double>(geometry.rowHeight) / geometry.moduleWidth;
  request.micro = o.micro;
  // Only MicroPDF417 gets its rows through the request; for PDF417, MakeSymbol passes an exact row
  // count to EncodeDataWithRows instead.
  request.microRows = o.micro ? o.rows : 0;
  request.eci = o.eci;
  return request;
}

Status TextFailure(const Conversion& failed, std::string_view set) {
  const std::string where = " at offset " + Count(static_cast<long long>(failed.offset)) + " (character " +
                            Count(static_cast<long long>(failed.character)) + ")";
  if (failed.status == ConvertStatus::kMalformed) {
    char byte[8];
    // Without the cast to unsigned char, a byte such as 0xE9 could be negative, widen to
    // 0xffffffe9 and overrun the two digits meant for it.
    std::snprintf(byte, sizeof byte, "0x%02x", failed.shown.empty() ? 0 : static_cast<unsigned char>(failed.shown[0]));
    return Failure(PDF417_ERROR_DATA_NOT_ENCODABLE,
                   std::string("the text is not UTF-8: the byte ") + byte + where + " starts no character");
  }
  if (failed.status == ConvertStatus::kNotInSet) {
    return Failure(PDF417_ERROR_DATA_NOT_ENCODABLE, "the character " + CodePoint(failed.codePoint) + " \"" +
                                                        failed.shown + "\"" + where + " is not in " + std::string(set));
  }
  // A converter that failed as a whole has no character to point at, so this message leaves out
  // the offset.
  return Failure(PDF417_ERROR_INVALID_VALUE, "this system cannot convert text to " + std::string(set));
}

Status PrepareData(const Options& o, std::span<const std::uint8_t> data, Prepared& out) {
  // A view, not a copy: it points at the caller's data, which must outlive `out`, until a
  // conversion moves it to `out.converted`. Copying a Prepared would leave the copy's view on the
  // first one's vector.
  out.bytes = data;
  out.eci = o.eci;
  if (o.charset.empty()) return {};
  if (o.eci != kNoEci) {
    return Failure(PDF417_ERROR_INVALID_VALUE, "eci " + std::to_string(o.eci) + " and charset " + o.charset +
                                                   " are both set: charset writes its set's ECI, eci leaves the bytes "
                                                   "as they stand; set one of them");
  }
  const bool ascii = IsAscii(data);
  if (o.charset == "auto") {
    // The fewer codewords of ISO-8859-1 and UTF-8; ASCII is the same in both.
    const CharacterSet& latin1 = *FindCharacterSet("iso-8859-1");
    const CharacterSet& utf8 = *FindCharacterSet("utf-8");
    if (ascii) {
      // Without this option plain ASCII keeps no ECI and a null charset, even though "auto" was
      // asked for.
      if (o.eciForAscii) out.eci = latin1.eci, out.charset = latin1.name.data();
      return {};
    }
    // The UTF-8 choice below passes the bytes on unconverted, so malformed text has to be caught
    // here.
    const Conversion checked = CheckUtf8(data);
    if (checked.status != ConvertStatus::kOk) return TextFailure(checked, "UTF-8");
    out.eci = utf8.eci;
    out.charset = utf8.name.data();
    // MicroPDF417 counts from its own start, where text too costs its latch.
    const auto codewords = [&o](std::span<const std::uint8_t> bytes) {
      return (o.micro ? CompactMicroData(bytes, o.compaction, nullptr) : CompactData(bytes, o.compaction, nullptr))
          .dataCodewords;
    };
    // UTF-8 is already chosen and gives way only when the text fits ISO-8859-1 in no more
    // codewords; a tie goes to ISO-8859-1. Six letters é are 12 bytes in UTF-8, or 10 codewords of
    // byte compaction, against 6 bytes and 5 codewords, latches aside. If UTF-8 stays, `converted`
    // may still hold the rejected text, so readers must go by `bytes`.
    if (ConvertUtf8(data, latin1, out.converted).status == ConvertStatus::kOk &&
        codewords(out.converted) <= codewords(data)) {
      out.bytes = out.converted;
      out.eci = latin1.eci;
      out.charset = latin1.name.data();
    }
    return {};
  }
  const CharacterSet& set = *FindCharacterSet(o.charset);
  // ConvertUtf8 appends, so `out` must arrive with `converted` empty, or its older bytes would be
  // encoded ahead of the text.
  const Conversion converted = ConvertUtf8(data, set, out.converted);
  if (converted.status != ConvertStatus::kOk) return TextFailure(converted, set.name);
  // Taken only after the conversion, because a growing vector moves its storage and would leave an
  // earlier view dangling.
  out.bytes = out.converted;
  out.charset = set.name.data();
  // ASCII reads the same in every set but UTF-16 with no ECI at all.
  if (!ascii || o.eciForAscii || set.eci == 25 || set.eci == 33) out.eci = set.eci;
  return {};
}

Status NotEncodable(const Options& o, std::uint8_t value, std::size_t offset) {
  char byte[8];
  std::snprintf(byte, sizeof byte, "0x%02x", value);
  return Failure(PDF417_ERROR_DATA_NOT_ENCODABLE, std::string("the byte ") + byte + " at offset " +
                                                      Count(static_cast<long long>(offset)) + " has no place in " +
                                                      CompactionName(o.compaction) + " compaction");
}

// The checks stop at the first failure, so data with two problems reports the earlier one. The
// size, the module size and the text come before the symbol is allocated, and conflicts between
// options before the encoder runs.
Status MakeSymbol(const Options& o, std::span<const std::uint8_t> given, std::unique_ptr<pdf417_symbol>& out,
                  const MacroControl* macro, const Prepared* prepared) {
  const std::size_t size = given.size();
  if (size == 0 && !o.allowEmpty) {
    return Failure(PDF417_ERROR_EMPTY_DATA, "no data to encode; allow-empty makes a symbol without any");
  }
  // Past this no compaction fits, so the data is not even read.
  if (size > PDF417_MAX_DATA) {
    return Failure(PDF417_ERROR_DATA_TOO_LONG, Count(static_cast<long long>(size)) +
                                                   " bytes of data; no symbol holds more than " +
                                                   Count(PDF417_MAX_DATA) +
                                                   (o.macro ? "; pdf417_sequence_new spreads it over a sequence"
                                                            : "; the macro option spreads larger data over a sequence"));
  }
  ModulePixels geometry;
  if (Status s = ComputeGeometry(o, geometry); s.failed()) return s;
  Prepared text;
  // Only the ECI and charset are taken from `prepared`; its `bytes` are ignored in favour of
  // `given`, which may be one segment of them. Skipping PrepareData also keeps converted text from
  // being converted twice.
  if (prepared != nullptr) {
    text.eci = prepared->eci;
    text.charset = prepared->charset;
    text.bytes = given;
  } else if (Status s = PrepareData(o, given, text); s.failed()) {
    return s;
  }
  const std::span<const std::uint8_t> bytes = text.bytes;

  // With the macro option a symbol of its own is a sequence of one.
  MacroControl single;
  if (o.macro && macro == nullptr) {
    const MacroOptions shared = MacroOptionsFor(o, bytes);
    single = {0, shared.fileId, shared.segmentCount ? 1 : 0, shared.fileName, true};
    // `single` is declared outside this block because the encoder and FinishSymbol read it through
    // this pointer later on.
    macro = &single;
  }

  // Built in place on the heap, since a symbol can be neither copied nor moved: its picture points
  // into its own grid.
  auto symbol = std::make_unique<pdf417_symbol>();
  EncodeRequest request = RequestFor(o, geometry);
  request.data = bytes;
  request.macro = macro;
  // MicroPDF417: its own sizes, and the options it does not take refused.
  if (o.micro) {
    if (const std::string why = MicroOptionConflict(o); !why.empty()) return Failure(PDF417_ERROR_INVALID_VALUE, why);
  }
  // A min-rows equal to kMinRows cannot be told from one left unset, so it passes beside rows.
  // MicroPDF417 has had its own conflict check just above.
  if (!o.micro && o.rows > 0 && o.minimumRows != kMinRows) {
    return Failure(PDF417_ERROR_INVALID_VALUE,
                   "rows and min-rows together: rows is the exact count, min-rows the least");
  }
  // Replaces the option's ECI from RequestFor, because a charset brings its own.
  request.eci = text.eci;
  // MicroPDF417 is tested first because it takes rows as well; otherwise a positive count selects
  // the exact-rows encoder and 0 the ordinary one.
  const EncodeResult result = o.micro      ? EncodeMicroData(request, o.rows, symbol->codewords)
                              : o.rows > 0 ? EncodeDataWithRows(request, o.rows, symbol->codewords)
                                           : EncodeData(request, symbol->codewords);
  // The offset counts in the converted bytes, not in the text given: after an é turned into
  // ISO-8859-1 the next character is at offset 1, while in UTF-8 it was at 2.
  if (result.status == EncodeStatus::kNotEncodable) return NotEncodable(o, bytes[result.badOffset], result.badOffset);
  if (o.micro && result.status == EncodeStatus::kTooLong) {
    return Failure(PDF417_ERROR_DATA_TOO_LONG, MicroTooLong(o, result));
  }
  if (o.rows > 0 && result.status == EncodeStatus::kTooLong) {
    return Failure(PDF417_ERROR_DATA_TOO_LONG, RowsTooLong(o, result));
  }
  if (result.status == EncodeStatus::kTooLong) {
    // The data can fit the level and still fail for want of whole rows. With 30 columns, 30 rows
    // hold 900 codewords and 31 would hold 930, so a total of 910 is below 928 but has no row
    // count that suits it.
    if (result.dataCodewords <= result.maxDataCodewords || result.maxDataCodewords <= 0) {
      return Failure(PDF417_ERROR_DATA_TOO_LONG,
                     Count(result.dataCodewords) + " data codewords fit level " + std::to_string(result.ecLevel) +
                         ", but not in whole rows of the columns and minimum rows asked for: 928 codewords at most");
    }
    // The advice needs another pass over the data, so it is made only on this failure and only for
    // a symbol outside a sequence. With the macro option `macro` is never null here.
    return Failure(PDF417_ERROR_DATA_TOO_LONG,
                   Count(result.dataCodewords) + " data codewords needed, " + Count(result.maxDataCodewords) +
                       " at most at error-correction level " + std::to_string(result.ecLevel) +
                       (macro == nullptr ? MacroAdvice(o, geometry, bytes)
                                         : "; pdf417_sequence_new spreads the data over as many symbols as it needs"));
  }
  // Whatever else the encoder refuses, no symbol comes of it.
  if (result.status != EncodeStatus::kOk) {
    return Failure(PDF417_ERROR_INVALID_VALUE, "the options ask for a symbol that cannot be made");
  }
  if (Status s = FinishSymbol(o, result, macro, *symbol); s.failed()) return s;
  // Has to follow FinishSymbol, which writes the option's ECI and a null charset; set any earlier,
  // both values would be overwritten.
  symbol->details.eci = text.eci;
  symbol->details.charset = text.charset;
  out = std::move(symbol);
  return {};
}

// Expects the codewords in `made` to be complete. If the layout fails it returns with the grid
// built but the details not filled in, so the caller must discard the symbol.
Status FinishSymbol(const Options& o, const EncodeResult& result, const MacroControl* macro, pdf417_symbol& made) {
  const SymbolCodewords& codewords = made.codewords;
  if (o.micro) {
    BuildMicroModuleGrid(codewords, made.grid);
  } else {
    BuildModuleGrid(codewords, result.ecLevel, o.compact, made.grid);
  }
  made.geometry = GeometryOf(o);
  // The picture points into the grid, so the grid has to be built first and must not be rebuilt
  // afterwards.
  if (const LayoutStatus status = LayOutPicture(made.grid, made.geometry, made.picture); status != LayoutStatus::kOk) {
    return LayoutFailure(status, made.geometry, made.picture);
  }

  pdf417_details& d = made.details;
  d.rows = codewords.rowCount;
  d.columns = codewords.columnCount;
  d.data_codewords = result.dataCodewords;
  // Each level doubles the count: level 0 has 2 codewords, level 2 has 8 and level 8 has 512.
  d.ec_codewords = 2 << result.ecLevel;
  // What is left of the symbol is padding: 30 codewords at level 2 with 15 of data leave 30 - 8 -
  // 15 = 7.
  d.pad_codewords = codewords.codewordCount - d.ec_codewords - d.data_codewords;
  d.ec_level = result.ecLevel;
  // MicroPDF417 takes its error correction from the symbol's size, not from a level, so the
  // figures worked out above are replaced and the level reads -1. For PDF417 the pointer is null
  // and they stand.
  if (const MicroSize* size = o.micro ? MicroSizeOf(codewords) : nullptr) {
    d.ec_codewords = size->ecCodewords;
    d.pad_codewords = size->DataCodewords() - d.data_codewords;
    d.ec_level = -1;
    d.micro = 1;
  }
  d.columns_asked = o.columns;
  // Outside a sequence the index is -1, because 0 is the first symbol of one.
  d.macro_index = macro ? macro->segmentIndex : -1;
  d.macro_count = macro ? macro->segmentCount : 0;
  d.recommended_ec_level = RecommendedEcLevel(result.dataCodewords - 1);
  d.row_modules = made.grid.rowModules - (o.compact ? 1 : 0);
  d.compact = o.compact ? 1 : 0;
  if (o.micro) d.recommended_ec_level = -1;  // each size has its own error correction
  d.eci = o.eci;
  d.charset = nullptr;
  PictureDetails(made.geometry, made.picture, d);
  return {};
}

}  // namespace pdf417
