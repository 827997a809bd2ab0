// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The encoder's cost: the choice of modes (a shortest path over the data)
// and the whole EncodeData, at 100, 1,000 and 2,700 characters, beside the
// drawing of the same symbol as pixel rows; then pdf417_encode beside zint's
// ZBarcode_Encode and zxing-cpp's high-level encoder on 1,000 bytes.
//
//   pdf417_encoder_bench [benchmark flags]
#include <benchmark/benchmark.h>
#include <zint.h>

#include <ZXing/CharacterSet.h>

#include <random>
#include <string>
#include <vector>

#include "encoder/charset.h"
#include "encoder/encode_data.h"
#include "encoder/micro_encode.h"
#include "output/picture.h"
#include "pdf417/pdf417.h"

// zxing-cpp's high-level encoder (message to codewords), which its installed
// headers do not declare.
namespace ZXing::Pdf417 {
enum class Compaction { AUTO, TEXT, BYTE, NUMERIC };
class HighLevelEncoder {
 public:
  static std::vector<int> EncodeHighLevel(const std::wstring& msg, Compaction compaction, CharacterSet encoding);
};
}  // namespace ZXing::Pdf417

namespace {

using pdf417::Compaction;
using pdf417::EncodeRequest;
using pdf417::EncodeStatus;

enum Kind { kDigits, kText, kMixed, kBinary };

std::vector<std::uint8_t> Data(Kind kind, std::size_t length) {
  std::mt19937 random(42);
  const std::string words = "the quick brown fox jumps over the lazy dog, PACK MY BOX; 1234.56 ";
  std::vector<std::uint8_t> data(length);
  for (std::size_t i = 0; i < length; ++i) {
    switch (kind) {
      case kDigits: data[i] = static_cast<std::uint8_t>('0' + random() % 10); break;
      case kText: data[i] = static_cast<std::uint8_t>(words[i % words.size()]); break;
      case kMixed:
        data[i] = random() % 16 == 0 ? static_cast<std::uint8_t>(random()) : static_cast<std::uint8_t>(words[i % words.size()]);
        break;
      case kBinary: data[i] = static_cast<std::uint8_t>(random()); break;
    }
  }
  return data;
}

void ChooseModes(benchmark::State& state, Kind kind, std::size_t length) {
  const auto data = Data(kind, length);
  std::vector<std::uint16_t> codewords;
  for (auto _ : state) {
    codewords.clear();
    benchmark::DoNotOptimize(pdf417::CompactData(data, Compaction::kAuto, &codewords));
  }
  state.counters["codewords"] = static_cast<double>(codewords.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * length));
}

// EncodeData whole, at level 0 so that the longest data fits, then the same
// symbol drawn as pixel rows with 2-pixel modules.
void EncodeAndDraw(benchmark::State& state, Kind kind, std::size_t length, bool draw) {
  const auto data = Data(kind, length);
  EncodeRequest request;
  request.data = data;
  request.ecLevel = length > 1000 ? 0 : 2;
  pdf417::SymbolCodewords symbol;
  if (pdf417::EncodeData(request, symbol).status != EncodeStatus::kOk) {
    state.SkipWithError("does not fit");
    return;
  }
  pdf417::SymbolPicture picture;
  picture.codewords = &symbol;
  picture.ecLevel = request.ecLevel;
  picture.moduleWidth = 2;
  picture.rowHeight = 6;
  picture.imageWidth = (17 * (symbol.columnCount + 4) + 1) * 2 + 40;
  picture.imageHeight = symbol.rowCount * 6 + 40;
  std::vector<std::uint8_t> pixels;
  std::size_t rowBytes = 0;
  for (auto _ : state) {
    if (draw) {
      benchmark::DoNotOptimize(pdf417::RenderPixels(picture, pixels, rowBytes));
    } else {
      benchmark::DoNotOptimize(pdf417::EncodeData(request, symbol));
    }
  }
}

// The whole of pdf417_encode (compaction auto, level 2), symbol freed.
void OursEncode(benchmark::State& state, Kind kind, std::size_t length) {
  const auto data = Data(kind, length);
  pdf417_options* options = pdf417_options_new();
  pdf417_options_set(options, "ec-level", "2");
  for (auto _ : state) {
    pdf417_symbol* symbol = nullptr;
    if (pdf417_encode(options, data.data(), data.size(), &symbol) != PDF417_OK) {
      state.SkipWithError("pdf417_encode failed");
      break;
    }
    benchmark::DoNotOptimize(symbol);
    pdf417_symbol_free(symbol);
  }
  pdf417_options_free(options);
}

// zint's encoder to its module matrix, no picture.
void ZintEncode(benchmark::State& state, Kind kind, std::size_t length) {
  const auto data = Data(kind, length);
  for (auto _ : state) {
    zint_symbol* symbol = ZBarcode_Create();
    symbol->symbology = BARCODE_PDF417;
    symbol->input_mode = DATA_MODE;
    symbol->option_1 = 2;
    const int error = ZBarcode_Encode(symbol, data.data(), static_cast<int>(data.size()));
    benchmark::DoNotOptimize(symbol->encoded_data);
    ZBarcode_Delete(symbol);
    if (error >= ZINT_ERROR) {
      state.SkipWithError("zint failed");
      break;
    }
  }
}

// MicroPDF417 at the most each kind of data fills of its largest size, and
// the same symbol drawn.
void EncodeMicro(benchmark::State& state, Kind kind, std::size_t length, bool draw) {
  const auto data = Data(kind, length);
  EncodeRequest request;
  request.data = data;
  pdf417::SymbolCodewords symbol;
  if (pdf417::EncodeMicroData(request, 0, symbol).status != EncodeStatus::kOk) {
    state.SkipWithError("does not fit");
    return;
  }
  pdf417::SymbolPicture picture;
  picture.codewords = &symbol;
  picture.micro = true;
  picture.moduleWidth = 2;
  picture.rowHeight = 4;
  picture.imageWidth = (17 * symbol.columnCount + 31) * 2 + 4;
  picture.imageHeight = symbol.rowCount * 4 + 4;
  std::vector<std::uint8_t> pixels;
  std::size_t rowBytes = 0;
  for (auto _ : state) {
    if (draw) {
      benchmark::DoNotOptimize(pdf417::RenderPixels(picture, pixels, rowBytes));
    } else {
      benchmark::DoNotOptimize(pdf417::EncodeMicroData(request, 0, symbol));
    }
  }
}

// zxing-cpp's choice of modes alone, message to codewords.
void ZxingHighLevel(benchmark::State& state, Kind kind, std::size_t length) {
  const auto data = Data(kind, length);
  const std::wstring message(data.begin(), data.end());  // ISO 8859-1: one char a byte
  for (auto _ : state) {
    benchmark::DoNotOptimize(ZXing::Pdf417::HighLevelEncoder::EncodeHighLevel(
        message, ZXing::Pdf417::Compaction::AUTO, ZXing::CharacterSet::ISO8859_1));
  }
}

// The charset option's conversion of UTF-8 text (`characters` of Japanese
// with digits and spaces) into a set, beside EncodeData of the result.
void ConvertText(benchmark::State& state, const char* set, std::size_t characters) {
  const std::string piece = "\u6771\u4eac\u99c5 12 ";  // six characters
  std::string text;
  while (text.size() < characters / 6 * piece.size()) text += piece;
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  const pdf417::CharacterSet& charset = *pdf417::FindCharacterSet(set);
  std::vector<std::uint8_t> out;
  for (auto _ : state) {
    out.clear();
    benchmark::DoNotOptimize(pdf417::ConvertUtf8(bytes, charset, out));
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}

void RegisterAll() {
  for (const char* set : {"utf-8", "shift_jis", "gb18030", "utf-16be"}) {
    for (const std::size_t characters : {std::size_t{60}, std::size_t{600}}) {
      benchmark::RegisterBenchmark(("ConvertText/" + std::string(set) + "/" + std::to_string(characters)).c_str(),
                                   ConvertText, set, characters)
          ->Unit(benchmark::kMicrosecond);
    }
  }

  struct Named { const char* name; Kind kind; };
  const Named kinds[] = {{"digits", kDigits}, {"text", kText}, {"mixed", kMixed}, {"binary", kBinary}};
  for (const Named& k : kinds) {
    for (const std::size_t length : {std::size_t{100}, std::size_t{1000}, std::size_t{2700}}) {
      const std::string suffix = std::string(k.name) + "/" + std::to_string(length);
      benchmark::RegisterBenchmark(("ChooseModes/" + suffix).c_str(), ChooseModes, k.kind, length)
          ->Unit(benchmark::kMicrosecond);
      // What fits one symbol: 2,700 digits, 1,000 characters of the rest.
      if (length > 1000 && k.kind != kDigits) continue;
      benchmark::RegisterBenchmark(("EncodeData/" + suffix).c_str(), EncodeAndDraw, k.kind, length, false)
          ->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark(("RenderPixels/" + suffix).c_str(), EncodeAndDraw, k.kind, length, true)
          ->Unit(benchmark::kMicrosecond);
    }
  }
  for (const Named& k : kinds) {
    const std::string suffix = std::string(k.name) + "/1000";
    benchmark::RegisterBenchmark(("Encode/ours/" + suffix).c_str(), OursEncode, k.kind, 1000)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("Encode/zint/" + suffix).c_str(), ZintEncode, k.kind, 1000)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("HighLevel/zxing/" + suffix).c_str(), ZxingHighLevel, k.kind, 1000)
        ->Unit(benchmark::kMicrosecond);
  }
  struct Filled { const char* name; Kind kind; std::size_t length; };
  const Filled micro[] = {{"digits", kDigits, 360}, {"text", kText, 180}, {"mixed", kMixed, 150}, {"binary", kBinary, 140}};
  for (const Filled& m : micro) {
    const std::string suffix = std::string(m.name) + "/" + std::to_string(m.length);
    benchmark::RegisterBenchmark(("EncodeMicro/" + suffix).c_str(), EncodeMicro, m.kind, m.length, false)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("RenderMicroPixels/" + suffix).c_str(), EncodeMicro, m.kind, m.length, true)
        ->Unit(benchmark::kMicrosecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RegisterAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
