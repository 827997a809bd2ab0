// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "symbol_job.h"

#include <sys/stat.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cmath>
#include <cstdio>
#include <memory>

#include "verify.h"

namespace pdf417::tool {
namespace {

// Turns one message into a finished symbol: RunJob encodes it, reserves picture memory from the
// batch's budget, and hands the symbol to WriteJob, which writes, verifies and describes it. Both
// gather their outcome in a JobResult, whose status comes from the library's error code through
// StatusOf and whose error text comes from Reason. The Describe helpers build the --info text from
// the finished symbol, after writing and verification have succeeded. FolderProblem stands apart
// from this path and asks the file system alone. Nothing here is kept between calls, so the
// settings and the pixel budget are all that concurrent jobs share.
struct SymbolDeleter {
  void operator()(pdf417_symbol* symbol) const { pdf417_symbol_free(symbol); }
};
using SymbolPtr = std::unique_ptr<pdf417_symbol, SymbolDeleter>;

// Pictures from 16 megapixels (2 MB at a bit a pixel) on give their memory
// back to the system when done.
constexpr std::uint64_t kTrimmedPixels = std::uint64_t{1} << 24;

// The library's detailed message comes first, and the general text for the code stands in when
// there is none. Call it straight after the failing call, before another library call can replace
// that message.
std::string Reason(int code) {
  const std::string details = pdf417_last_error();
  return details.empty() ? pdf417_error_text(code) : details;
}

// The buffer bounds the result to 63 characters; snprintf cuts anything longer and still
// terminates it.
std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// An inch is 25.4 mm, so 3 pixels at 300 dpi give 0.254. A resolution of zero or less yields 0
// instead of a division by zero.
double Millimetres(int pixels, double dpi) { return dpi > 0 ? pixels * 25.4 / dpi : 0; }

// The X dimension printed, against the one asked for; 0 when not asked in
// centimetres.
double XDeviation(const pdf417_details& details) {
  // Both divisors are checked here, so callers may pass details without a physical size and read
  // the 0 as no deviation.
  if (details.x_dimension <= 0 || details.dpi <= 0) return 0;
  // This is in centimetres, the unit of x_dimension. With 4 pixels at 300 dpi it is 0.0339, which
  // against 0.03 asked for gives about 0.129, or 13% too wide.
  const double printed = details.module_width * 2.54 / details.dpi;
  return printed / details.x_dimension - 1;
}

std::string DescribeText(const pdf417_details& d) {
  std::string text;
  auto line = [&text](const std::string& name, const std::string& value) {
    // Values line up in column 28: "rows" gets 24 spaces. A name of 28 characters or more still
    // gets one space, and the test keeps the unsigned subtraction from wrapping around.
    text += name + std::string(name.size() < 28 ? 28 - name.size() : 1, ' ') + value + "\n";
  };
  if (d.micro) line("symbol", "MicroPDF417, " + std::to_string(d.columns) + " x " + std::to_string(d.rows));
  line("rows", std::to_string(d.rows));
  line("columns", std::to_string(d.columns));
  line("data codewords", std::to_string(d.data_codewords));
  line("padding codewords", std::to_string(d.pad_codewords));
  if (!d.micro) line("error-correction level", std::to_string(d.ec_level));
  line("error-correction codewords", std::to_string(d.ec_codewords));
  line("module width", std::to_string(d.module_width) + " px, " + Fixed(Millimetres(d.module_width, d.dpi), 3) +
                           " mm");
  line("row height", std::to_string(d.row_height) + " px, " + Fixed(Millimetres(d.row_height, d.dpi), 3) + " mm");
  line("image", std::to_string(d.image_width) + " x " + std::to_string(d.image_height) + " px at " +
                    Fixed(d.dpi, 0) + " dpi");
  // A negative ECI means there is none to show. The charset may be null even when an ECI is set,
  // and a null pointer must not reach std::string.
  if (d.eci >= 0) line("ECI", std::to_string(d.eci) + (d.charset ? std::string(" (") + d.charset + ")" : std::string()));
  if (d.macro_index >= 0) {
    // The index is printed as the library counts it, and a count of 0 leaves the total out.
    line("macro segment", "index " + std::to_string(d.macro_index) +
                              (d.macro_count > 0 ? " of " + std::to_string(d.macro_count) + " symbols" : std::string()));
  }
  return text;
}

// --info=codewords: the codewords of each row on a line, as the symbol reads;
// --info=modules: the module grid, a line of 0 and 1 a row.
int DescribeSymbol(const pdf417_symbol* symbol, InfoStyle style, std::string& text) {
  int columns = 0;
  // Only the column count is needed, to know where the rows break; the other outputs are declined
  // with null.
  if (const int failed = pdf417_symbol_info(symbol, nullptr, &columns, nullptr, nullptr)) return failed;
  if (style == InfoStyle::kCodewords) {
    unsigned short* codewords = nullptr;
    std::size_t count = 0;
    if (const int failed = pdf417_symbol_codewords(symbol, &codewords, &count)) return failed;
    for (std::size_t i = 0; i < count; ++i) {
      text += std::to_string(codewords[i]);
      // The last codeword of a row is followed by a newline and the others by a space. With 3
      // columns, i = 2 ends the first row and i = 5 the second.
      text += (i + 1) % static_cast<std::size_t>(columns) == 0 ? '\n' : ' ';
    }
    pdf417_free(codewords);
    return PDF417_OK;
  }
  unsigned char* bits = nullptr;
  std::size_t size = 0;
  int rows = 0, width = 0, rowBytes = 0;
  if (const int failed = pdf417_symbol_modules(symbol, &bits, &size, &rows, &width, &rowBytes)) return failed;
  for (int r = 0; r < rows; ++r) {
    // Rows start rowBytes apart, so the stride must come from the library and not be worked out
    // from the width.
    const unsigned char* row = bits + static_cast<std::size_t>(r) * static_cast<std::size_t>(rowBytes);
    // The leftmost module is the highest bit of a byte: module 10 is read from byte 1 after a
    // shift by 5. Stopping at width leaves out unused bits at the end of the row.
    for (int m = 0; m < width; ++m) text += (row[m / 8] >> (7 - m % 8) & 1) != 0 ? '1' : '0';
    text += '\n';
  }
  pdf417_free(bits);
  return PDF417_OK;
}

// The length of the well-formed UTF-8 sequence at `at` (RFC 3629: no
// overlong forms, no surrogates, nothing past U+10FFFF); 0 when there is none.
std::size_t Utf8Length(const unsigned char* at, std::size_t left) {
  const unsigned char lead = at[0];
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  // C0 and C1 are left out because they could only begin overlong forms of ASCII: C1 BF would be
  // U+007F.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // E0 9F BF would be U+07FF, which fits in two bytes, so the second byte must start at A0.
    if (lead == 0xE0) low = 0xA0;
    // ED A0 80 would be U+D800, the first surrogate, so the second byte must stop at 9F.
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    // F0 8F BF BF would be U+FFFF, which fits in three bytes.
    if (lead == 0xF0) low = 0x90;
    // F4 90 80 80 would be U+110000, one past the last code point.
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // The length test has to come first: it keeps at[1], and the later bytes read by the loop,
  // within the text.
  if (left < length || at[1] < low || at[1] > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if ((at[i] & 0xC0) != 0x80) return 0;
  }
  return length;
}

// Valid UTF-8 passes unchanged. A byte that is not part of any is written
// \udcXX (XX the byte), the lone surrogate by which file-system interfaces
// carry such bytes (Python's surrogateescape), so the name can be had back.
std::string JsonString(const std::string& text) {
  std::string json = "\"";
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  // The step is left to the body, since a multi-byte sequence advances by its whole length and
  // everything else by one byte.
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char ch = bytes[i];
    char escaped[8];
    if (ch == '"' || ch == '\\') {
      json += '\\';
      json += static_cast<char>(ch);
    } else if (ch < 0x20 || ch == 0x7F) {
      std::snprintf(escaped, sizeof escaped, "\\u%04x", ch);
      json += escaped;
    } else if (ch < 0x80) {
      // ASCII must be taken before Utf8Length is asked, because that returns 0 for a lead byte
      // below 0x80 and the character would end up escaped as a stray byte.
      json += static_cast<char>(ch);
    } else if (const std::size_t length = Utf8Length(bytes + i, text.size() - i); length > 0) {
      json.append(text, i, length);
      i += length;
      continue;
    } else {
      std::snprintf(escaped, sizeof escaped, "\\udc%02x", ch);
      json += escaped;
    }
    ++i;
  }
  return json + "\"";
}

// Builds a single object on one line. Values go in as given, so text has to pass through
// JsonString first, while numberName is inserted raw and must need no escaping.
std::string DescribeJson(const pdf417_details& d, const std::vector<std::string>& warnings, const std::string& path,
                         std::size_t number, const char* numberName) {
  std::string json = "{";
  if (number > 0) json += std::string("\"") + numberName + "\":" + std::to_string(number) + ",";
  // The file is present in every object, with or without a number before it, so each later field
  // can begin with a comma.
  json += "\"file\":" + JsonString(path);
  auto field = [&json](const char* name, const std::string& value) { json += std::string(",\"") + name + "\":" + value; };
  field("symbology", d.micro ? "\"micropdf417\"" : "\"pdf417\"");
  field("rows", std::to_string(d.rows));
  field("columns", std::to_string(d.columns));
  field("data_codewords", std::to_string(d.data_codewords));
  field("pad_codewords", std::to_string(d.pad_codewords));
  field("ec_level", std::to_string(d.ec_level));
  field("ec_codewords", std::to_string(d.ec_codewords));
  field("module_width_px", std::to_string(d.module_width));
  field("row_height_px", std::to_string(d.row_height));
  field("module_width_mm", Fixed(Millimetres(d.module_width, d.dpi), 4));
  field("row_height_mm", Fixed(Millimetres(d.row_height, d.dpi), 4));
  field("image_width", std::to_string(d.image_width));
  field("image_height", std::to_string(d.image_height));
  field("dpi", Fixed(d.dpi, 2));
  if (d.eci >= 0) field("eci", std::to_string(d.eci));
  if (d.charset) field("charset", JsonString(d.charset));
  if (d.macro_index >= 0) {
    field("macro_index", std::to_string(d.macro_index));
    field("macro_count", std::to_string(d.macro_count));
  }
  if (d.x_dimension > 0) {
    // Centimetres times ten are millimetres, to match the other _mm fields. The deviation is a
    // fraction, not a percentage: 0.1289 is about 13% too wide.
    field("x_dimension_asked_mm", Fixed(d.x_dimension * 10, 4));
    field("x_dimension_deviation", Fixed(XDeviation(d), 4));
  }
  std::string list = "[";
  for (const std::string& warning : warnings) {
    if (list.size() > 1) list += ',';
    list += JsonString(warning);
  }
  field("warnings", list + "]");
  return json + "}\n";
}

}  // namespace

std::string FolderProblem(const std::string& path, const std::string& shown) {
  struct stat info{};
  // A path that does not exist yet fails stat and goes on to the folder checks. An existing file
  // does too, as it may be overwritten.
  if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return "cannot write " + shown + ": it is a folder";
  const std::size_t slash = path.rfind('/');
  // "out/a.png" gives "out", "a.png" gives "." and "/a.png" gives "/", where cutting at the slash
  // would leave an empty name.
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  if (stat(folder.c_str(), &info) != 0) return "cannot write " + shown + ": the folder " + folder + " does not exist";
  if (!S_ISDIR(info.st_mode)) return "cannot write " + shown + ": " + folder + " is not a folder";
  // Creating a file in a folder takes search permission as well as write permission.
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    return "cannot write " + shown + ": the folder " + folder + " is not writable";
  }
  return {};
}

// Codes not listed, including ones the library may add, count as a message that cannot be encoded.
int StatusOf(int code) {
  switch (code) {
    case PDF417_OK:
      return kExitWritten;
    case PDF417_ERROR_CANNOT_WRITE:
    case PDF417_ERROR_CANNOT_READ:
    case PDF417_ERROR_OUT_OF_MEMORY:
      return kExitInputOutput;
    case PDF417_ERROR_UNKNOWN_OPTION:
    case PDF417_ERROR_INVALID_VALUE:
    case PDF417_ERROR_UNKNOWN_FORMAT:
      return kExitUsage;
    default:
      return kExitNotEncodable;
  }
}

JobResult RunJob(const JobSettings& settings, std::span<const std::uint8_t> message, const std::string& path,
                 std::size_t number) {
  JobResult result;
  // Moves the result out, so its return value must be returned at once and `result` not used
  // again.
  auto fail = [&result](int status, std::string why) {
    result.status = status;
    result.error = std::move(why);
    return std::move(result);
  };
  if (message.empty() && !settings.allowEmpty) {
    return fail(kExitNotEncodable, "the message is empty; --allow-empty draws an empty symbol");
  }
  pdf417_symbol* made = nullptr;
  int code = pdf417_encode(settings.options, message.data(), message.size(), &made);
  std::string why = code == PDF417_OK ? std::string() : Reason(code);
  if (code != PDF417_OK) {
    // The library's reason is extended with the command-line options that would help, which the
    // library itself does not name.
    if (code == PDF417_ERROR_IMAGE_TOO_SMALL) {
      why += "; give a larger --size, or leave it out and the picture fits the symbol";
    } else if (code == PDF417_ERROR_MODULE_TOO_SMALL) {
      why += "; give --module-width and --row-height in pixels, or a larger --x-dimension, --ratio or --dpi";
    } else if (code == PDF417_ERROR_DATA_TOO_LONG) {
      // The library names its option; the tool's user knows it as --macro.
      const std::size_t at = why.find("the macro option");
      // 16 is the length of "the macro option". If the library words its message differently, the
      // text passes unchanged.
      if (at != std::string::npos) why.replace(at, 16, "--macro");
    }
    return fail(StatusOf(code), why);
  }
  // Ownership starts here, so the symbol is freed on every way out; WriteJob only borrows it.
  const SymbolPtr symbol(made);
  // A picture of pixels is as large in memory as it is drawn, and so is the
  // one --verify reads; a picture of rectangles is not.
  std::uint64_t pixels = 0;
  // Without a budget the count stays 0, which also rules out the trimming below. A picture of 4096
  // x 4096 pixels just reaches that threshold.
  if (settings.pixelsInFlight != nullptr && (settings.verify || settings.format == "bmp" || settings.format == "png")) {
    int width = 0, height = 0;
    if (pdf417_symbol_info(symbol.get(), nullptr, nullptr, &width, &height) == PDF417_OK) {
      pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    }
  }
  // Must stay a named object: it lives until the function returns, and so covers the writing, the
  // verification and the trimming.
  const PixelBudget::Hold hold(pixels > 0 ? settings.pixelsInFlight : nullptr, pixels);
  JobResult written = WriteJob(settings, symbol.get(), message, path, number);
#ifdef __GLIBC__
  // Each thread's allocator arena would keep the largest picture it drew:
  // given back, the budget bounds what the process holds, not only what is
  // in flight. A large picture pays for it many times over in its drawing.
  if (pixels >= kTrimmedPixels) malloc_trim(0);
#endif
  return written;
}

JobResult WriteJob(const JobSettings& settings, const pdf417_symbol* symbol, std::span<const std::uint8_t> message,
                   const std::string& path, std::size_t number) {
  JobResult result;
  // Only status and error are set; warnings, bytes and fileWritten gathered so far go out with the
  // failure.
  auto fail = [&result](int status, std::string why) {
    result.status = status;
    result.error = std::move(why);
    return std::move(result);
  };
  pdf417_details details{};
  if (const int failed = pdf417_symbol_details_sized(symbol, &details, sizeof details); failed != PDF417_OK) {
    return fail(StatusOf(failed), Reason(failed));
  }
  // The library lowers an automatic level as far as the data need to fit;
  // below the standard's recommendation, that is worth telling.
  if (settings.ecLevelAuto && !details.micro && details.ec_level < details.recommended_ec_level) {
    result.warnings.push_back("error-correction level lowered to " + std::to_string(details.ec_level) +
                              ", below the recommended one, to fit the message");
  }
  if (details.columns_asked > 0 && details.columns != details.columns_asked) {
    result.warnings.push_back("columns widened from " + std::to_string(details.columns_asked) + " to " +
                              std::to_string(details.columns) + " to hold the message");
  }
  // Only for a size asked for: the defaults' own rounding is no surprise.
  if (settings.physicalSizeAsked && std::fabs(XDeviation(details)) > 0.05) {
    const double printed = details.module_width * 2.54 / details.dpi;
    result.warnings.push_back("the X dimension printed is " + Fixed(printed * 10, 3) + " mm, " +
                              Fixed(std::fabs(XDeviation(details)) * 100, 0) + "% " +
                              (printed > details.x_dimension ? "more" : "less") + " than the " +
                              Fixed(details.x_dimension * 10, 3) + " mm asked for: a module is " +
                              std::to_string(details.module_width) + " whole pixels at " + Fixed(details.dpi, 0) +
                              " dpi");
  }

  if (path == "-") {
    unsigned char* data = nullptr;
    std::size_t size = 0;
    if (const int failed = pdf417_write_memory(symbol, settings.format.c_str(), &data, &size);
        failed != PDF417_OK) {
      return fail(StatusOf(failed), Reason(failed));
    }
    // The library's buffer is copied and then released with the library's own function.
    result.bytes.assign(data, data + size);
    pdf417_free(data);
  } else if (const int failed = pdf417_write_file(symbol, settings.format.c_str(), path.c_str());
             failed != PDF417_OK) {
    // The library says why, in the system's words.
    return fail(StatusOf(failed), Reason(failed));
  } else {
    // Set before verification, so that a caller seeing a later failure still knows there is a file
    // at the path.
    result.fileWritten = true;
  }

  // This is a warning and not a failure: the status stays kExitWritten.
  if (settings.verify && details.micro) {
    result.warnings.push_back("--verify: a MicroPDF417 symbol cannot be verified by the built-in reader, which reads "
                              "PDF417 only; not verified");
  } else if (settings.verify) {
    // A charset in the details means the message was converted from UTF-8, so the text read is
    // compared instead of the raw bytes.
    const Verification check = VerifySymbol(symbol, settings.options, message, details.macro_index,
                                            details.macro_count, details.charset != nullptr);
    // Running out of memory says nothing about the symbol, so it exits as an input/output error
    // and not as a failed verification.
    if (check.status == VerifyStatus::kNoMemory) {
      return fail(kExitInputOutput, "cannot verify " + (path == "-" ? std::string("the picture") : path) + ": " +
                                        check.detail + (settings.inSequence ? "" : "; it is written, and kept unverified"));
    }
    if (check.status != VerifyStatus::kMatch) return fail(kExitVerifyFailed, "verification failed: " + check.detail);
  }
  if (settings.info == InfoStyle::kText) result.info = DescribeText(details);
  if (settings.info == InfoStyle::kCodewords || settings.info == InfoStyle::kModules) {
    if (const int failed = DescribeSymbol(symbol, settings.info, result.info); failed != PDF417_OK) {
      return fail(StatusOf(failed), Reason(failed));
    }
  }
  // Built last, so that its list holds every warning, the one about an unverified MicroPDF417
  // symbol included.
  if (settings.info == InfoStyle::kJson) {
    result.info = DescribeJson(details, result.warnings, path, number, settings.numberName);
  }
  return result;
}

}  // namespace pdf417::tool
