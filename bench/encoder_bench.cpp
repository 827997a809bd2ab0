// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The encoder's cost: the choice of modes (a shortest path over the data)
// and the whole EncodeData, at 100, 1,000 and 2,700 characters, beside the
// drawing of the same symbol as pixel rows.
//
//   pdf417_encoder_bench [benchmark flags]
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "encoder/charset.h"
#include "encoder/encode_data.h"
#include "output/picture.h"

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
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RegisterAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
