// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// Drives the ten exports in any order with any arguments, as a host might.
// The input is a program: one byte picks the call, the bytes after it give
// its arguments. Small numbers cost one byte, so that the fuzzer reaches the
// edges of every range, and any 32- or 64-bit value costs a few more.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "output_checks.h"
#include "pdf417.h"
#include "api/settings.h"

namespace pdf417::fuzz {
namespace {

class Program {
 public:
  Program(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Done() const { return at_ >= size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::int32_t Int() {
    const std::uint8_t first = Byte();
    if (first < 0xF0) return static_cast<std::int32_t>(first) - 16;  // -16 ... 223
    std::uint32_t raw = 0;
    for (int i = 0; i < 4; ++i) raw = raw << 8 | Byte();
    return static_cast<std::int32_t>(raw);
  }
  double Real() {
    const std::uint8_t first = Byte();
    if (first < 0xF0) return (static_cast<int>(first) - 16) / 100.0;  // -0.16 ... 2.23
    std::uint64_t raw = 0;
    for (int i = 0; i < 8; ++i) raw = raw << 8 | Byte();
    double value;  // NaN, infinities and denormals included
    std::memcpy(&value, &raw, sizeof value);
    return value;
  }
  // Up to `limit` bytes, the length in two bytes first.
  std::string Text(std::size_t limit) {
    std::size_t length = Byte();
    length = (length << 8 | Byte()) % (limit + 1);
    std::string text;
    while (text.size() < length && !Done()) text.push_back(static_cast<char>(Byte()));
    return text;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// The image size that the settings hold, followed the way PDF417SetSize keeps it.
struct ImageSize {
  std::int64_t width = 0, height = 0;
};

// Output calls are skipped where one would take long: a picture above a
// mebibyte that the bitmap output would really allocate, and metafiles whose
// frame alone would be hundreds of thousands of records. The extreme sizes
// themselves are the fault-injection test's.
bool Affordable(const ImageSize& image, bool bitmap) {
  if (image.width <= 0 || image.height <= 0) return true;  // refused at once
  if (!bitmap) return image.width + image.height <= (1 << 17);
  const std::int64_t bytes = (image.width + 31) / 32 * 4 * image.height;
  return bytes <= (1 << 20) || bytes > std::numeric_limits<std::uint32_t>::max() - 62;
}

// A path inside the scratch folder, or one of the paths a host gets wrong.
std::string OutputPath(Program& program, bool& isNull) {
  const std::string& folder = ScratchFolder();
  isNull = false;
  switch (program.Byte() % 9) {
    case 0: isNull = true; return {};
    case 1: return "";
    case 2: return folder + "/folder";                // a folder, not a file
    case 3: return folder + "/missing/out.bmp";       // in a folder that is not there
    case 4: return folder + "/out.bmp/";              // a trailing slash
    case 5: return folder + "/out.wmf";
    case 6: return folder + "/" + std::string(300, 'n');  // longer than a file name may be
    case 7: {
      std::string name;
      for (char ch : program.Text(64)) name.push_back(ch == '/' || ch == '\0' ? '_' : ch);
      if (name.starts_with(".")) name.insert(0, "n");  // the writer's temporaries are hidden
      return folder + "/" + name;
    }
    default: return folder + "/out.bmp";
  }
}

void CheckOutputCall(std::uint8_t result, const char* call, const std::string& path, bool isNull,
                     const std::optional<std::vector<std::uint8_t>>& before, const ImageSize& image,
                     bool bitmap) {
  if (result > 1) Violated(std::string(call) + " returned " + std::to_string(result));
  const auto after = isNull ? std::nullopt : ReadRegularFile(path);
  if (result == 1) {
    if (!after) Violated(std::string(call) + " returned 1 but wrote no file at " + path);
    const auto w = static_cast<std::int32_t>(image.width), h = static_cast<std::int32_t>(image.height);
    const std::string problem = bitmap ? CheckBmp(*after, w, h) : CheckWmf(*after, w, h);
    if (!problem.empty()) Violated(std::string(call) + " wrote a broken file: " + problem);
  } else if (before != after) {
    Violated(std::string(call) + " returned 0 but changed " + path);
  }
  if (const auto leftover = LeftoverTemporary()) Violated(std::string(call) + " left " + *leftover);
}

}  // namespace

int FuzzExports(const std::uint8_t* data, std::size_t size) {
  EmptyScratchFolder();
  static const bool prepared = [] {
    unsetenv("DISPLAY");  // the clipboard call then fails at once, touching no desktop
    return true;
  }();
  (void)prepared;
  const std::string folder = ScratchFolder() + "/folder";
  std::filesystem::create_directory(folder);

  PDF417SetDefault();
  ImageSize image{500, 300};
  Program program(data, size);
  for (int calls = 0; calls < 64 && !program.Done(); ++calls) {
    switch (program.Byte() % 11) {
      case 0:
        PDF417SetDefault();
        image = {500, 300};
        break;
      case 1: {
        const std::int32_t width = program.Int(), height = program.Int();
        PDF417SetSize(width, height);
        image = {width <= 0 ? 500 : width, height <= 0 ? 300 : height};
        break;
      }
      case 2: {
        const std::int32_t ec = program.Int();
        const double x = program.Real(), ratio = program.Real();
        PDF417SetInfo1(ec, x, ratio, program.Byte());
        break;
      }
      case 3: {
        const std::int32_t rows = program.Int(), columns = program.Int(), orientation = program.Int();
        PDF417SetInfo2(rows, columns, orientation, program.Int());
        break;
      }
      case 4: {
        const std::int32_t r = program.Int(), g = program.Int();
        PDF417SetBackColor(r, g, program.Int());
        break;
      }
      case 5: {
        const std::int32_t r = program.Int(), g = program.Int();
        PDF417SetBarColor(r, g, program.Int());
        break;
      }
      case 6: {
        // Longer than the store on purpose: the copy must stop at its end.
        std::string text = program.Text(6000);
        PDF417SetMessage(text.c_str());
        break;
      }
      case 7:
        PDF417SetMessage(nullptr);
        break;
      case 8:
      case 9: {
        const bool bitmap = program.Byte() % 2 == 0;
        bool isNull = false;
        const std::string path = OutputPath(program, isNull);
        if (!Affordable(image, bitmap)) break;
        const auto before = isNull ? std::nullopt : ReadRegularFile(path);
        const char* name = isNull ? nullptr : path.c_str();
        const std::uint8_t result = bitmap ? PDF417SaveAsBMP(name) : PDF417SaveAsWMF(name);
        CheckOutputCall(result, bitmap ? "PDF417SaveAsBMP" : "PDF417SaveAsWMF", path, isNull, before,
                        image, bitmap);
        break;
      }
      default:
        if (!Affordable(image, false)) break;
        if (const std::uint8_t result = PDF417CopyToClipboard(); result != 0) {
          Violated("PDF417CopyToClipboard returned " + std::to_string(result) + " without a desktop");
        }
        break;
    }
  }
  return 0;
}

}  // namespace pdf417::fuzz
