// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// Drives the C API as a binding might: options set by name from any text,
// data of any bytes, pictures in any format, to memory and to files. The
// input is a program of one-byte calls and their arguments. Checked: every
// result is a code the header names, with words for each failure; what a
// symbol reports adds up; every picture is whole; a file is the memory's
// bytes, and a failed write leaves no file and no temporary.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "output_checks.h"
#include "pdf417/pdf417.h"

namespace pdf417::fuzz {
namespace {

const char* const kNames[] = {
    "ec-level", "columns",     "min-rows", "compact",      "orientation", "frame",
    "bar-color", "background-color", "size", "quiet-zone", "x-dimension", "dpi",
    "module-width", "row-height", "ratio", "compaction", "allow-empty",
    "max-pixels",
};

// Values near the edges of the ranges, and some that are not values at all.
const char* const kValues[] = {
    "0", "1", "2", "3", "8", "9", "30", "31", "90", "91", "100", "270", "auto", "true", "no",
    "none", "solid", "#000000", "#ffffff", "12x12", "600x300", "100000x1", "0.0001", "0.0254",
    "10", "10000", "1000", "0.3", "byte", "text", "numeric", "nan", "", "-1", "1e3",
};

const char* const kFormats[] = {"bmp", "wmf", "emf", "png", "svg", "PNG", "gif", "", nullptr};

class Program {
 public:
  Program(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Done() const { return at_ >= size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::string Text(std::size_t limit) {
    std::size_t length = Byte();
    length = (length << 8 | Byte()) % (limit + 1);
    std::string text;
    while (text.size() < length && !Done()) text.push_back(static_cast<char>(Byte()));
    return text;
  }
  // A known name or value by index, or text of the program's own.
  std::string Word(const char* const* words, std::size_t count, std::size_t limit) {
    const std::uint8_t pick = Byte();
    return pick < count ? std::string(words[pick]) : Text(limit);
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

void ExpectCode(int code, std::initializer_list<int> allowed, const char* call) {
  bool known = code == PDF417_OK;
  for (int a : allowed) known = known || code == a;
  if (!known) Violated(std::string(call) + " returned " + std::to_string(code));
  const std::string words = pdf417_last_error();
  if (code == PDF417_OK && !words.empty()) Violated(std::string(call) + " succeeded but says " + words);
  if (code != PDF417_OK && words.empty()) Violated(std::string(call) + " failed without words");
}

std::string CheckPicture(const char* format, const std::vector<std::uint8_t>& bytes, const pdf417_details& d) {
  const std::string name = format ? format : "";
  if (name == "bmp") return CheckBmp(bytes, d.image_width, d.image_height);
  if (name == "wmf") return CheckWmf(bytes, d.image_width, d.image_height);
  if (name == "emf") return CheckEmf(bytes);
  if (name == "png" || name == "PNG") {
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (bytes.size() < 8 + 25 + 12 || std::memcmp(bytes.data(), kSignature, 8) != 0) return "no PNG signature";
    if (std::memcmp(bytes.data() + bytes.size() - 8, "IEND", 4) != 0) return "no IEND at the end";
    return "";
  }
  const std::string text(bytes.begin(), bytes.end());
  // The width and height may be in millimetres; the view box is in pixels always.
  const std::string size = "viewBox=\"0 0 " + std::to_string(d.image_width) + " " +
                           std::to_string(d.image_height) + "\"";
  if (text.find(size) == std::string::npos) return "no " + size;
  if (text.size() < 7 || text.compare(text.size() - 7, 7, "</svg>\n") != 0) return "no end tag";
  return "";
}

// Writes the symbol in one format to memory and, for some, to a file.
void WriteSymbol(const pdf417_symbol* symbol, const pdf417_details& d, Program& program) {
  const char* format = kFormats[program.Byte() % std::size(kFormats)];
  unsigned char* data = nullptr;
  std::size_t size = 0;
  const int code = pdf417_write_memory(symbol, format, &data, &size);
  ExpectCode(code, {PDF417_ERROR_UNKNOWN_FORMAT, PDF417_ERROR_IMAGE_TOO_LARGE}, "pdf417_write_memory");
  if (code != PDF417_OK) {
    if (data != nullptr) Violated("a failed pdf417_write_memory gave memory");
    return;
  }
  const std::vector<std::uint8_t> bytes(data, data + size);
  pdf417_free(data);
  if (const std::string problem = CheckPicture(format, bytes, d); !problem.empty()) {
    Violated(std::string("a broken ") + format + ": " + problem);
  }
  if (program.Byte() % 4 != 0) return;
  const std::string path = ScratchFolder() + "/symbol." + (program.Byte() % 2 ? std::string(format) : "x");
  const int written = pdf417_write_file(symbol, program.Byte() % 2 ? format : nullptr, path.c_str());
  ExpectCode(written, {PDF417_ERROR_UNKNOWN_FORMAT}, "pdf417_write_file");
  const auto file = ReadRegularFile(path);
  if (written == PDF417_OK && (!file || *file != bytes)) Violated("the file is not the memory's bytes");
  if (written != PDF417_OK && file) Violated("a failed pdf417_write_file left " + path);
  if (const auto leftover = LeftoverTemporary()) Violated("pdf417_write_file left " + *leftover);
  EmptyScratchFolder();
}

// A picture of the symbol at the options it was encoded with is the symbol's
// own picture, byte for byte.
void RedrawSymbol(const pdf417_symbol* symbol, const pdf417_options* options, Program& program) {
  const char* format = program.Byte() % 2 ? "bmp" : "svg";
  pdf417_picture* picture = pdf417_picture_new(symbol, program.Byte() % 2 ? options : nullptr);
  if (picture == nullptr) return Violated(std::string("pdf417_picture_new refused the symbol's own options: ") +
                                          pdf417_last_error());
  unsigned char* own = nullptr;
  unsigned char* redrawn = nullptr;
  std::size_t ownSize = 0, redrawnSize = 0;
  const int a = pdf417_write_memory(symbol, format, &own, &ownSize);
  const int b = pdf417_picture_write_memory(picture, format, &redrawn, &redrawnSize);
  if (a != b || (a == PDF417_OK && (ownSize != redrawnSize || std::memcmp(own, redrawn, ownSize) != 0))) {
    Violated(std::string("a redrawn ") + format + " is not the symbol's own");
  }
  pdf417_free(own);
  pdf417_free(redrawn);
  pdf417_picture_free(picture);
}

void EncodeAndCheck(const pdf417_options* options, Program& program) {
  const std::string data = program.Text(3000);
  pdf417_symbol* symbol = nullptr;
  const int code = pdf417_encode(options, data.data(), data.size(), &symbol);
  ExpectCode(code,
             {PDF417_ERROR_DATA_TOO_LONG, PDF417_ERROR_IMAGE_TOO_SMALL, PDF417_ERROR_MODULE_TOO_SMALL,
              PDF417_ERROR_IMAGE_TOO_LARGE, PDF417_ERROR_EMPTY_DATA, PDF417_ERROR_DATA_NOT_ENCODABLE},
             "pdf417_encode");
  if (code != PDF417_OK) {
    if (symbol != nullptr) Violated("a failed pdf417_encode gave a symbol");
    return;
  }
  pdf417_details d{};
  pdf417_symbol_details(symbol, &d);
  if (d.data_codewords + d.pad_codewords + d.ec_codewords != d.rows * d.columns || d.pad_codewords < 0 ||
      d.rows < 3 || d.rows > 90 || d.columns < 1 || d.columns > 30 || d.rows * d.columns > 928 ||
      d.ec_codewords != 2 << d.ec_level) {
    Violated("the codeword counts do not add up");
  }
  // The rows' stack, at least, must lie inside the image (the rows' length
  // depends on the form, which the details do not name).
  const long long stack = 1LL * d.rows * d.row_height;
  if (stack > (d.orientation % 180 == 0 ? d.image_height : d.image_width) || d.module_width < 1 ||
      d.row_height < 1) {
    Violated("the symbol does not fit its image");
  }
  // Large pictures cost the fuzzer time and find nothing the small ones miss.
  if (1LL * d.image_width * d.image_height <= 4'000'000) {
    WriteSymbol(symbol, d, program);
    RedrawSymbol(symbol, options, program);
  }
  pdf417_symbol_free(symbol);
}

}  // namespace

int FuzzCApi(const std::uint8_t* data, std::size_t size) {
  Program program(data, size);
  pdf417_options* options = pdf417_options_new();
  if (options == nullptr) return 0;
  for (int steps = 0; steps < 64 && !program.Done(); ++steps) {
    switch (program.Byte() % 3) {
      case 0: {
        const std::string name = program.Word(kNames, std::size(kNames), 24);
        const std::string value = program.Word(kValues, std::size(kValues), 24);
        const int code = pdf417_options_set(options, name.c_str(), value.c_str());
        ExpectCode(code, {PDF417_ERROR_UNKNOWN_OPTION, PDF417_ERROR_INVALID_VALUE}, "pdf417_options_set");
        break;
      }
      case 1:
        EncodeAndCheck(options, program);
        break;
      default: {
        pdf417_options* copy = pdf417_options_copy(options);
        pdf417_options_free(options);
        options = copy;
        if (options == nullptr) return 0;
        break;
      }
    }
  }
  pdf417_options_free(options);
  return 0;
}

}  // namespace pdf417::fuzz
