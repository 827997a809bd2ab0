// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// Our BMP output against zint and zxing-cpp on the same messages, and against
// the floor: writing as many bytes to a temporary file renamed over the target.
// The summary at the end prints the ratios of this one run.
//
//   pdf417_bench [--dir=FOLDER] [benchmark flags]
//
// FOLDER (default /dev/shm, else the working folder) holds every file written.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <zint.h>

#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "api/settings.h"
#include "pdf417/pdf417.h"
#include "output/output_records.h"
#include "base/little_endian.h"
#include "output/symbol_layout.h"
#include "platform/platform.h"
#include "render/raster.h"
#include "support/exports_emf.h"
#include "pdf417/pdf417.h"

namespace {

// One message of the table: its length, our error-correction parameter t and
// starting column count, and an image that holds the symbol at 96 dpi.
struct Case {
  int bytes;
  int ecParameter;
  int columns;
  int width, height;
};

// The 1,106-byte message, the longest that fits, needs t = 0 and 16 columns;
// neither zint nor zxing-cpp's writer can encode it (they top out near 1,080
// bytes), so 1,000 bytes is the longest message all three take.
constexpr std::array<Case, 4> kCases{{
    {2, 2, 2, 500, 300},
    {200, 2, 2, 300, 480},
    {1000, 0, 16, 720, 440},
    {1106, 0, 16, 720, 440},
}};
constexpr Case kLarge{1106, 0, 16, 6000, 4000};  // at 600 dpi
constexpr int kLargeResolution = 600;
constexpr int kScreenResolution = 96;
// Messages of the PNG and BMP pictures in memory.
constexpr std::array<int, 4> kPictureBytes{2, 200, 1000, 1106};

std::string g_dir;

std::string PathIn(const std::string& name) { return g_dir + "/" + name; }

// Varied bytes, every value from 0 to 255, the same in every run.
std::vector<std::uint8_t> Message(int length) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
  std::uint32_t x = 2463534242u;
  for (auto& b : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<std::uint8_t>(x >> 24);
  }
  return bytes;
}

// Turned by 90 degrees: the same symbol in the image turned with it.
Case Turned(Case c) {
  std::swap(c.width, c.height);
  return c;
}

std::unique_ptr<pdf417::SymbolRecords> OurRecords(const Case& c, int orientation = 0) {
  auto records = std::make_unique<pdf417::SymbolRecords>();
  pdf417::Colors unused;
  pdf417::SetDefault(records->settings, records->codewords, unused);
  pdf417::SetMessageBytes(records->settings, Message(c.bytes));
  pdf417::SetInfo1(records->settings, c.ecParameter, 0.07, 3.0, 0);
  pdf417::SetInfo2(records->settings, 10, c.columns, orientation, 0);
  pdf417::SetSize(records->settings, c.width, c.height);
  return records;
}

std::uintmax_t FileSize(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return error ? 0 : size;
}

void OursBmpFile(benchmark::State& state, Case c, int resolution, int orientation = 0) {
  auto records = OurRecords(c, orientation);
  const std::string path = PathIn("ours_" + std::to_string(c.width) + "_" + std::to_string(c.bytes) + ".bmp");
  const pdf417::Colors colors;
  for (auto _ : state) {
    if (!pdf417::SaveAsBmp(*records, colors, resolution, path.c_str())) {
      state.SkipWithError("SaveAsBmp failed");
      break;
    }
  }
  state.counters["file_bytes"] = static_cast<double>(FileSize(path));
}

// The least a safe replace pays: the same number of bytes written to an
// unnamed file in the target's folder, linked to a hidden name and renamed
// over the target, so that a writer killed half-way leaves nothing.
void FloorFile(benchmark::State& state, Case c, int resolution) {
  auto records = OurRecords(c);
  const std::string probe = PathIn("probe.bmp");
  pdf417::SaveAsBmp(*records, pdf417::Colors{}, resolution, probe.c_str());
  const std::vector<std::uint8_t> bytes(FileSize(probe), 0x5A);
  std::remove(probe.c_str());
  const std::string path = PathIn("floor_" + std::to_string(c.width) + "_" + std::to_string(c.bytes) + ".bmp");
  const std::string temporary = PathIn(".floor.tmp");
  for (auto _ : state) {
    const int fd = open(g_dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    char self[40];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    const bool ok = fd >= 0 && write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
                    linkat(AT_FDCWD, self, AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0;
    if (fd >= 0) close(fd);
    if (!ok || rename(temporary.c_str(), path.c_str()) != 0) {
      state.SkipWithError("writing the floor file failed");
      break;
    }
  }
  state.counters["file_bytes"] = static_cast<double>(bytes.size());
}

zint_symbol* ZintSymbol(const Case& c) {
  zint_symbol* symbol = ZBarcode_Create();
  symbol->symbology = BARCODE_PDF417;
  symbol->input_mode = DATA_MODE;
  symbol->option_1 = c.ecParameter + 1;  // zint counts the level, we count t = level - 1
  symbol->option_2 = c.columns;
  return symbol;
}

void ZintBmpFile(benchmark::State& state, Case c) {
  const auto message = Message(c.bytes);
  const std::string path = PathIn("zint_" + std::to_string(c.bytes) + ".bmp");
  for (auto _ : state) {
    zint_symbol* symbol = ZintSymbol(c);
    std::snprintf(symbol->outfile, sizeof symbol->outfile, "%s", path.c_str());
    const int error = ZBarcode_Encode_and_Print(symbol, message.data(), static_cast<int>(message.size()), 0);
    ZBarcode_Delete(symbol);
    if (error >= ZINT_ERROR) {
      state.SkipWithError("zint failed");
      break;
    }
  }
  state.counters["file_bytes"] = static_cast<double>(FileSize(path));
}

// Encoding and rendering into the native one-bit raster, captured, no file.
void OursMemory(benchmark::State& state, Case c, int orientation = 0) {
  auto records = OurRecords(c, orientation);
  const pdf417::Colors colors;
  std::array<std::uint8_t, 40> info{};
  const std::uint32_t stride = (static_cast<std::uint32_t>(c.width) + 31) / 32 * 4;
  pdf417::PutU32(&info[0], 40);
  pdf417::PutI32(&info[4], c.width);
  pdf417::PutI32(&info[8], c.height);
  pdf417::PutU16(&info[12], 1);
  pdf417::PutU16(&info[14], 1);
  pdf417::PutU32(&info[20], stride * static_cast<std::uint32_t>(c.height));
  for (auto _ : state) {
    auto target = pdf417::platform::CreateBitmapTarget(c.width, c.height, kScreenResolution);
    pdf417::SymbolLayout layout;
    if (!pdf417::LayOutSymbol(*records, kScreenResolution, layout)) {
      state.SkipWithError("LayOutSymbol failed");
      break;
    }
    benchmark::DoNotOptimize(
        target->Draw(layout.grid, layout.placement, colors, records->settings.frameStyle, info).data());
  }
}

// The raster part alone: a laid-out symbol painted into a BMP's bottom-up
// rows, allocated once; upright against turned shows what turning costs.
void OursRaster(benchmark::State& state, Case c, int orientation) {
  auto records = OurRecords(c, orientation);
  pdf417::SymbolLayout layout;
  if (!pdf417::LayOutSymbol(*records, kScreenResolution, layout)) {
    state.SkipWithError("LayOutSymbol failed");
    return;
  }
  const std::size_t rowBytes = (static_cast<std::size_t>(c.width) + 31) / 32 * 4;
  std::vector<std::uint8_t> bits(rowBytes * static_cast<std::size_t>(c.height));
  const pdf417::PixelRows rows{bits.data() + rowBytes * static_cast<std::size_t>(c.height - 1),
                               -static_cast<std::ptrdiff_t>(rowBytes), c.width, c.height, rowBytes, false};
  for (auto _ : state) {
    pdf417::RasterizeSymbol(layout.grid, layout.placement, {}, records->settings.frameStyle, rows);
    benchmark::DoNotOptimize(bits.data());
    benchmark::ClobberMemory();
  }
}

// The physical limit in memory: the picture's bytes, allocated as ours are
// and written once.
void MemsetMemory(benchmark::State& state, Case c) {
  const std::size_t size = 62 + (static_cast<std::size_t>(c.width) + 31) / 32 * 4 * static_cast<std::size_t>(c.height);
  for (auto _ : state) {
    auto* block = static_cast<std::uint8_t*>(std::calloc(size, 1));
    std::memset(block, 0xFF, size);
    benchmark::DoNotOptimize(block);
    benchmark::ClobberMemory();
    std::free(block);
  }
}

void ZintMemory(benchmark::State& state, Case c) {
  const auto message = Message(c.bytes);
  for (auto _ : state) {
    zint_symbol* symbol = ZintSymbol(c);
    const int error = ZBarcode_Encode_and_Buffer(symbol, message.data(), static_cast<int>(message.size()), 0);
    benchmark::DoNotOptimize(symbol->bitmap);
    ZBarcode_Delete(symbol);
    if (error >= ZINT_ERROR) {
      state.SkipWithError("zint failed");
      break;
    }
  }
}

void ZxingMemory(benchmark::State& state, Case c) {
  const auto message = Message(c.bytes);
  const std::wstring contents(message.begin(), message.end());  // ISO 8859-1: one char a byte
  ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::PDF417);
  writer.setEncoding(ZXing::CharacterSet::ISO8859_1).setEccLevel(c.ecParameter + 1).setMargin(0);
  for (auto _ : state) {
    try {
      ZXing::BitMatrix matrix = writer.encode(contents, c.width, c.height);
      benchmark::DoNotOptimize(matrix.row(0).begin());
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      break;
    }
  }
}

// A picture in memory through the C API, as a host makes one: the symbol is
// encoded once, the picture written each time (2 px modules, 6 px rows).
void OursPictureMemory(benchmark::State& state, int bytes, const char* format) {
  const auto message = Message(bytes);
  pdf417_options* options = pdf417_options_new();
  pdf417_symbol* symbol = nullptr;
  const bool made = options != nullptr && pdf417_options_set(options, "module-width", "2") == PDF417_OK &&
                    pdf417_options_set(options, "row-height", "6") == PDF417_OK &&
                    pdf417_encode(options, message.data(), message.size(), &symbol) == PDF417_OK;
  pdf417_options_free(options);
  if (!made) {
    state.SkipWithError(pdf417_last_error());
    return;
  }
  std::size_t size = 0;
  for (auto _ : state) {
    unsigned char* data = nullptr;
    if (pdf417_write_memory(symbol, format, &data, &size) != PDF417_OK) {
      state.SkipWithError(pdf417_last_error());
      break;
    }
    benchmark::DoNotOptimize(data);
    pdf417_free(data);
  }
  int width = 0, height = 0;
  if (pdf417_symbol_info(symbol, nullptr, nullptr, &width, &height) == PDF417_OK) {
    state.SetLabel(std::to_string(width) + " x " + std::to_string(height));
  }
  pdf417_symbol_free(symbol);
  state.counters["file_bytes"] = static_cast<double>(size);
}

template <auto Save>
void OursMetafile(benchmark::State& state, Case c, const char* extension) {
  auto records = OurRecords(c);
  const std::string path = PathIn("ours_" + std::to_string(c.bytes) + extension);
  for (auto _ : state) {
    if (!Save(*records, pdf417::Colors{}, kScreenResolution, path.c_str())) {
      state.SkipWithError("the metafile was not written");
      break;
    }
  }
  state.counters["file_bytes"] = static_cast<double>(FileSize(path));
}

// Collects the real time of each benchmark, the median where there are
// repetitions, and prints the ratios once the run is over.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      const std::string& name = run.run_name.function_name;
      if (!median && medians_.count(name) != 0) continue;  // a repetition: wait for its median
      const double micros = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e6;
      times_[name] = micros;
      if (median) medians_[name] = true;
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::FILE* out = stdout;
    std::fprintf(out, "\nRatios of this run in %s (real time in µs, the median where repeated;\n"
                      "a competitor that cannot encode a message shows n/a)\n", g_dir.c_str());
    std::fprintf(out, "\nBMP file, end to end\n%8s %10s %10s %10s %11s %11s\n", "bytes", "ours", "zint",
                 "floor", "zint/ours", "ours/floor");
    for (const Case& c : kCases) {
      const std::string n = std::to_string(c.bytes);
      const double ours = Get("bmp_file/ours/" + n), zint = Get("bmp_file/zint/" + n),
                   floor = Get("bmp_file/floor/" + n);
      std::fprintf(out, "%8d %10.2f %10s %10.2f %11s %11.2f\n", c.bytes, ours, Number(zint).c_str(), floor,
                   Number(zint / ours).c_str(), ours / floor);
    }
    std::fprintf(out, "\nIn memory, no file\n%8s %10s %10s %10s %11s %11s\n", "bytes", "ours", "zint",
                 "zxing", "zint/ours", "zxing/ours");
    for (const Case& c : kCases) {
      const std::string n = std::to_string(c.bytes);
      const double ours = Get("memory/ours/" + n), zint = Get("memory/zint/" + n),
                   zxing = Get("memory/zxing/" + n);
      std::fprintf(out, "%8d %10.2f %10s %10s %11s %11s\n", c.bytes, ours, Number(zint).c_str(),
                   Number(zxing).c_str(), Number(zint / ours).c_str(), Number(zxing / ours).c_str());
    }
    // The longest message against the competitors' longest common one: ours
    // does more work, so this ratio understates ours.
    const double longest = Get("memory/ours/1106");
    std::fprintf(out, "1106 bytes (ours) against 1000 bytes (theirs): zint/ours %s, zxing/ours %s\n",
                 Number(Get("memory/zint/1000") / longest).c_str(),
                 Number(Get("memory/zxing/1000") / longest).c_str());
    std::fprintf(out, "  end to end: zint/ours %s\n",
                 Number(Get("bmp_file/zint/1000") / Get("bmp_file/ours/1106")).c_str());
    const double large = Get("large_bmp/ours"), floor = Get("large_bmp/floor");
    std::fprintf(out, "\nLarge picture (%d x %d, %d dpi): ours %.1f, floor %.1f, ours/floor %.2f\n",
                 kLarge.width, kLarge.height, kLargeResolution, large, floor, large / floor);
    std::fprintf(out, "\nTurned by 90 degrees, and the memset of the picture\n%8s %10s %10s %10s %10s %10s %11s\n",
                 "bytes", "upright", "turned", "turned/up", "file up", "file turned", "ours/memset");
    for (const Case& c : kCases) {
      const std::string n = std::to_string(c.bytes);
      const double up = Get("memory/ours/" + n), turned = Get("memory/ours_turned/" + n);
      const double fileUp = Get("bmp_file/ours/" + n), fileTurned = Get("bmp_file/ours_turned/" + n);
      std::fprintf(out, "%8d %10.2f %10.2f %10.2f %10.2f %10.2f %11.2f\n", c.bytes, up, turned, turned / up, fileUp,
                   fileTurned, up / Get("memory/memset/" + n));
    }
    std::fprintf(out, "\nPNG and BMP in memory through the C API\n%8s %10s %10s %10s\n", "bytes", "png", "bmp",
                 "png/bmp");
    for (const int n : kPictureBytes) {
      const double png = Get("picture/png/" + std::to_string(n)), bmp = Get("picture/bmp/" + std::to_string(n));
      std::fprintf(out, "%8d %10.2f %10.2f %10.2f\n", n, png, bmp, png / bmp);
    }
    std::fprintf(out, "\nThe raster part alone, upright and turned by 90 degrees\n%8s %10s %10s %10s\n", "bytes",
                 "upright", "turned", "turned/up");
    for (const Case& c : kCases) {
      const std::string n = std::to_string(c.bytes);
      const double up = Get("raster/upright/" + n), turned = Get("raster/turned/" + n);
      std::fprintf(out, "%8d %10.2f %10.2f %10.2f\n", c.bytes, up, turned, turned / up);
    }
    std::fprintf(out, "\nMetafiles, end to end\n%8s %10s %10s\n", "bytes", "wmf", "emf");
    for (const Case& c : kCases) {
      const std::string n = std::to_string(c.bytes);
      std::fprintf(out, "%8d %10.2f %10s\n", c.bytes, Get("wmf_file/ours/" + n), Number(Get("emf_file/ours/" + n)).c_str());
    }
  }

 private:
  double Get(const std::string& name) const {
    const auto it = times_.find(name);
    return it == times_.end() ? 0.0 / 0.0 : it->second;  // NaN: not run or failed
  }
  static std::string Number(double value) {
    if (!(value == value)) return "n/a";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
  }
  std::map<std::string, double> times_;
  std::map<std::string, bool> medians_;
};

bool ZintEncodes(const Case& c) {
  const auto message = Message(c.bytes);
  zint_symbol* symbol = ZintSymbol(c);
  const int error = ZBarcode_Encode_and_Buffer(symbol, message.data(), static_cast<int>(message.size()), 0);
  ZBarcode_Delete(symbol);
  return error < ZINT_ERROR;
}

bool ZxingEncodes(const Case& c) {
  const auto message = Message(c.bytes);
  ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::PDF417);
  writer.setEncoding(ZXing::CharacterSet::ISO8859_1).setEccLevel(c.ecParameter + 1).setMargin(0);
  try {
    writer.encode(std::wstring(message.begin(), message.end()), c.width, c.height);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// The C API: a symbol encoded once, then its picture in memory each round,
// as a host that serves pictures does.
struct CApiSymbol {
  pdf417_options* options = pdf417_options_new();
  pdf417_symbol* symbol = nullptr;
  CApiSymbol(const Case& c, const std::vector<std::pair<const char*, std::string>>& settings) {
    for (const auto& [name, value] : settings) pdf417_options_set(options, name, value.c_str());
    const auto message = Message(c.bytes);
    pdf417_encode(options, message.data(), message.size(), &symbol);
  }
  ~CApiSymbol() {
    pdf417_symbol_free(symbol);
    pdf417_options_free(options);
  }
};

std::vector<std::pair<const char*, std::string>> CApiSettings(const Case& c) {
  return {{"ec-level", std::to_string(c.ecParameter + 1)}, {"columns", std::to_string(c.columns)},
          {"size", std::to_string(c.width) + "x" + std::to_string(c.height)}, {"compaction", "byte"}};
}

void CApiMemory(benchmark::State& state, Case c, const char* format) {
  const CApiSymbol made(c, CApiSettings(c));
  if (made.symbol == nullptr) return state.SkipWithError(pdf417_last_error());
  for (auto _ : state) {
    unsigned char* data = nullptr;
    std::size_t size = 0;
    if (pdf417_write_memory(made.symbol, format, &data, &size) != PDF417_OK) return state.SkipWithError(pdf417_last_error());
    benchmark::DoNotOptimize(data);
    pdf417_free(data);
  }
}

// The large picture as one-bit pixels: 3420 x 2040, modules of 10 pixels.
constexpr Case kLargePixels{1106, 0, 16, 3420, 2040};

void CApiPixels(benchmark::State& state, Case c, std::vector<std::pair<const char*, std::string>> settings) {
  const CApiSymbol made(c, settings);
  if (made.symbol == nullptr) return state.SkipWithError(pdf417_last_error());
  for (auto _ : state) {
    unsigned char* pixels = nullptr;
    std::size_t size = 0;
    int rowBytes = 0;
    if (pdf417_write_pixels(made.symbol, &pixels, &size, &rowBytes) != PDF417_OK) {
      return state.SkipWithError(pdf417_last_error());
    }
    benchmark::DoNotOptimize(pixels);
    pdf417_free(pixels);
  }
}

// The least a picture's pixels cost: a block as large, allocated, filled and
// copied once, as a picture drawn in one place and handed to another is.
void PixelsFloor(benchmark::State& state, std::size_t size) {
  std::vector<std::uint8_t> source(size, 0x5A);
  for (auto _ : state) {
    auto* block = static_cast<std::uint8_t*>(std::malloc(size));
    std::memset(block, 0xFF, size);
    std::memcpy(block, source.data(), size);
    benchmark::DoNotOptimize(block);
    benchmark::ClobberMemory();
    std::free(block);
  }
}

void RegisterCApi() {
  auto add = [](const std::string& name, auto&& function) {
    benchmark::RegisterBenchmark(name.c_str(), function)->Unit(benchmark::kMicrosecond)->UseRealTime();
  };
  for (const Case& c : kCases) {
    for (const char* format : {"bmp", "png", "svg"}) {
      add(std::string("capi_memory/") + format + "/" + std::to_string(c.bytes),
          [c, format](benchmark::State& s) { CApiMemory(s, c, format); });
    }
  }
  auto large = CApiSettings(kLargePixels);
  large.push_back({"module-width", "10"});
  large.push_back({"row-height", "30"});
  large.push_back({"quiet-zone", "0"});
  add("capi_pixels/large", [large](benchmark::State& s) { CApiPixels(s, kLargePixels, large); });
  // The same picture at 20 px modules: 6 columns of 200 bytes fill its width.
  constexpr Case kWideModules{200, 0, 6, 3420, 2040};
  auto wide = CApiSettings(kWideModules);
  wide.push_back({"module-width", "20"});
  wide.push_back({"row-height", "60"});
  wide.push_back({"quiet-zone", "0"});
  add("capi_pixels/large20", [wide](benchmark::State& s) { CApiPixels(s, kWideModules, wide); });
  const std::size_t largeBytes = (3420 + 7) / 8 * std::size_t{2040};
  add("capi_pixels/floor", [largeBytes](benchmark::State& s) { PixelsFloor(s, largeBytes); });
}

// A library that cannot encode a message is left out of that row.
void RegisterAll() {
  RegisterCApi();
  auto add = [](const std::string& name, auto&& function) {
    benchmark::RegisterBenchmark(name.c_str(), function)->Unit(benchmark::kMicrosecond)->UseRealTime();
  };
  for (const Case& c : kCases) {
    const std::string n = std::to_string(c.bytes);
    add("bmp_file/ours/" + n, [c](benchmark::State& s) { OursBmpFile(s, c, kScreenResolution); });
    if (ZintEncodes(c)) add("bmp_file/zint/" + n, [c](benchmark::State& s) { ZintBmpFile(s, c); });
    add("bmp_file/floor/" + n, [c](benchmark::State& s) { FloorFile(s, c, kScreenResolution); });
    add("bmp_file/ours_turned/" + n, [c](benchmark::State& s) { OursBmpFile(s, Turned(c), kScreenResolution, 1); });
  }
  for (const Case& c : kCases) {
    const std::string n = std::to_string(c.bytes);
    add("memory/ours/" + n, [c](benchmark::State& s) { OursMemory(s, c); });
    add("memory/ours_turned/" + n, [c](benchmark::State& s) { OursMemory(s, Turned(c), 1); });
    add("memory/memset/" + n, [c](benchmark::State& s) { MemsetMemory(s, c); });
    if (ZintEncodes(c)) add("memory/zint/" + n, [c](benchmark::State& s) { ZintMemory(s, c); });
    if (ZxingEncodes(c)) add("memory/zxing/" + n, [c](benchmark::State& s) { ZxingMemory(s, c); });
  }
  for (const Case& c : kCases) {
    const std::string n = std::to_string(c.bytes);
    add("raster/upright/" + n, [c](benchmark::State& s) { OursRaster(s, c, 0); });
    add("raster/turned/" + n, [c](benchmark::State& s) { OursRaster(s, Turned(c), 1); });
  }
  for (const int n : kPictureBytes) {
    for (const char* format : {"png", "bmp"}) {
      add(std::string("picture/") + format + "/" + std::to_string(n),
          [n, format](benchmark::State& s) { OursPictureMemory(s, n, format); });
    }
  }
  add("large_bmp/ours", [](benchmark::State& s) { OursBmpFile(s, kLarge, kLargeResolution); });
  add("large_bmp/floor", [](benchmark::State& s) { FloorFile(s, kLarge, kLargeResolution); });
  for (const Case& c : kCases) {
    add("wmf_file/ours/" + std::to_string(c.bytes),
        [c](benchmark::State& s) { OursMetafile<pdf417::SaveAsWmf>(s, c, ".wmf"); });
    add("emf_file/ours/" + std::to_string(c.bytes),
        [c](benchmark::State& s) { OursMetafile<pdf417::testing::SaveExportsEmf>(s, c, ".emf"); });
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Our defaults first, so that flags on the command line override them.
  std::vector<char*> args{argv[0]};
  std::string repetitions = "--benchmark_repetitions=5", aggregates = "--benchmark_display_aggregates_only=true";
  args.push_back(repetitions.data());
  args.push_back(aggregates.data());
  g_dir = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : ".";
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--dir=", 6) == 0) {
      g_dir = argv[i] + 6;
    } else {
      args.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  // A folder of our own inside the chosen one, removed at the end.
  g_dir += "/pdf417_bench." + std::to_string(getpid());
  std::filesystem::create_directories(g_dir);
  RegisterAll();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::filesystem::remove_all(g_dir);
  return 0;
}
