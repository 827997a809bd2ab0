// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "api/sequence_stream.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "api/micro_options.h"
#include "encoder/charset.h"
#include "encoder/eci.h"
#include "encoder/macro_control.h"
#include "encoder/encode_data.h"

namespace pdf417 {
namespace {

static_assert(PDF417_STREAM_ID_BYTES == kMacroWindow);

Status EmptyData() {
  return Failure(PDF417_ERROR_EMPTY_DATA, "no data to encode; allow-empty makes a symbol without any");
}

// Why a sequence cannot be cut. `symbols` is how many it needs, -1 for more
// than can be (a count that stopped there); `byte` the one at
// result.badOffset.
Status SequenceFailure(const Options& o, const EncodeResult& result, long symbols, std::uint8_t byte) {
  switch (result.status) {
    case EncodeStatus::kNotEncodable:
      return NotEncodable(o, byte, result.badOffset);
    case EncodeStatus::kTooLong:
      if (symbols < 0) {
        return Failure(PDF417_ERROR_DATA_TOO_LONG,
                       "the data needs more than the 99,999 symbols that a Macro PDF417 sequence has at most");
      }
      if (symbols > 0) {
        return Failure(PDF417_ERROR_DATA_TOO_LONG, "the data needs " + Count(symbols) +
                                                       " symbols, and a Macro PDF417 sequence has 99,999 at most");
      }
      return Failure(PDF417_ERROR_DATA_TOO_LONG,
                     "not one byte of data fits a symbol with its macro control block at these settings: " +
                         Count(result.dataCodewords) + " data codewords needed, " + Count(result.maxDataCodewords) +
                         " at most at error-correction level " + std::to_string(result.ecLevel));
    default:
      return Failure(PDF417_ERROR_INVALID_VALUE, "the options ask for a sequence that cannot be made");
  }
}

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

Status Stream(const Options& o, StreamInput& input, pdf417_rewind_fn rewind, void* readContext,
              const TakeSymbol& take) {
  if (rewind == nullptr && o.macroSegmentCount) {
    return Failure(PDF417_ERROR_INVALID_ARGUMENT,
                   "the segment count must be known before the first symbol: give a rewind function for a second "
                   "reading of the input, or set macro-segment-count to false");
  }
  ModulePixels geometry;
  if (Status s = ComputeGeometry(o, geometry); s.failed()) return s;
  if (const std::string why = o.micro ? MicroOptionConflict(o) : SequenceRowsConflict(o); !why.empty()) {
    return Failure(PDF417_ERROR_INVALID_VALUE, why);
  }
  const EncodeRequest request = RequestFor(o, geometry);
  auto readFailure = [&input](const std::string& where) { return Failure(input.code(), input.why() + where); };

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
      Status s = SequenceFailure(o, counted.result, symbols, input.ByteAt(counted.result.badOffset));
      if (symbols < 0) s.message += "; reading stopped after " + Count(static_cast<long long>(input.total())) + " bytes";
      return s;
    }
    if (input.total() == 0 && !o.allowEmpty) return EmptyData();
    count = counted.symbols;
    firstTotal = input.total();
    firstHash = input.hash();
    macro = MacroOptionsFor(o, firstHash);
    if (rewind(readContext) != 0) {
      return Failure(PDF417_ERROR_CANNOT_READ, "the rewind function failed after the first reading of " +
                                                   Count(static_cast<long long>(firstTotal)) + " bytes");
    }
    input.Restart();
  } else {
    // One reading: the ID from the bytes that the first symbol is cut from.
    if (!input.ReadAhead(kMacroWindow)) return readFailure("");
    if (input.Early().empty() && !o.allowEmpty) return EmptyData();
    macro = MacroOptionsFor(o, input.Early());
  }

  auto changed = [&](const std::string& what) {
    return Failure(PDF417_ERROR_CANNOT_READ, "the input gave other bytes on its second reading (" + what +
                                                 "); the symbols taken are not of one input");
  };
  MacroSplitter splitter(request, macro,
                         [&input](std::uint8_t* buffer, std::size_t size) { return input.Read(buffer, size); }, count);
  while (!splitter.Done()) {
    const int index = splitter.NextIndex();
    const std::string where = index == 0 ? std::string(" before the first symbol")
                                         : " after " + Count(index) + (index == 1 ? " symbol" : " symbols");
    if (index == kMaxMacroSegments) {
      return Failure(PDF417_ERROR_DATA_TOO_LONG,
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
      Status s = SequenceFailure(o, result, 0, input.ByteAt(result.badOffset));
      s.message += where;
      return s;
    }
    const MacroControl control{index, macro.fileId, macro.segmentCount ? static_cast<int>(count) : 0, macro.fileName,
                               splitter.Done()};
    if (Status s = FinishSymbol(o, result, &control, made); s.failed()) {
      s.message += where;
      return s;
    }
    const auto segment = splitter.LastSegment();
    const int known = rewind != nullptr ? static_cast<int>(count) : 0;
    if (Status s = take(made, index, known, segment); s.failed()) return s;
  }
  if (rewind != nullptr && (input.total() != firstTotal || input.hash() != firstHash)) {
    return changed(Count(static_cast<long long>(firstTotal)) + " bytes, then " +
                   Count(static_cast<long long>(input.total())));
  }
  return {};
}

}  // namespace

Status MakeSequence(const Options& o, std::span<const std::uint8_t> data, Sequence& out) {
  if (data.empty() && !o.allowEmpty) return EmptyData();
  ModulePixels geometry;
  if (Status s = ComputeGeometry(o, geometry); s.failed()) return s;
  if (const std::string why = o.micro ? MicroOptionConflict(o) : SequenceRowsConflict(o); !why.empty()) {
    return Failure(PDF417_ERROR_INVALID_VALUE, why);
  }
  out.options = o;
  Prepared text;
  if (Status s = PrepareData(o, data, text); s.failed()) return s;
  out.data.assign(text.bytes.begin(), text.bytes.end());
  out.eci = text.eci;
  out.charset = text.charset;
  EncodeRequest request = RequestFor(o, geometry);
  request.eci = out.eci;
  out.cut = std::make_unique<MacroSequence>(request, MacroOptionsFor(o, out.data), out.data);
  const EncodeResult& status = out.cut->status();
  if (status.status != EncodeStatus::kOk) {
    const std::uint8_t byte = status.badOffset < out.data.size() ? out.data[status.badOffset] : 0;
    return SequenceFailure(o, status, out.cut->Count(), byte);
  }
  return {};
}

Status MakeSequenceSymbol(const Sequence& sequence, int index, std::unique_ptr<pdf417_symbol>& out) {
  const MacroControl control = sequence.cut->Control(index);
  const auto segment = sequence.cut->Segment(index);
  Prepared prepared;
  prepared.eci = sequence.eci;
  prepared.charset = sequence.charset;
  return MakeSymbol(sequence.options, segment, out, &control, &prepared);
}

Status StreamSequence(const Options& o, pdf417_read_fn read, pdf417_rewind_fn rewind, void* readContext,
                      const TakeSymbol& take) {
  if (o.charset.empty()) {
    StreamInput input(read, readContext);
    return Stream(o, input, rewind, readContext, take);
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
  StreamConverter converter(set, [&](std::uint8_t* buffer, std::size_t size) { return read(readContext, buffer, size); });
  Source source{read, rewind, readContext, &converter};
  const pdf417_read_fn readText = [](void* context, unsigned char* buffer, std::size_t size) {
    return static_cast<Source*>(context)->converter->Read(buffer, size);
  };
  const pdf417_rewind_fn rewindText = [](void* context) {
    auto* s = static_cast<Source*>(context);
    s->converter->Restart();
    return s->rewind(s->context);
  };
  StreamInput input(readText, &source);
  Status status = Stream(converted, input, rewind ? rewindText : nullptr, &source, take);
  const Conversion& failed = converter.failure();
  if (failed.status != ConvertStatus::kOk) return TextFailure(failed, set.name);
  return status;
}

}  // namespace pdf417
