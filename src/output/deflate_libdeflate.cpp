// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// Through libdeflate: made for one buffer at once, and faster than zlib on our
// rows at a like size. Its compressor's state (some hundreds of kilobytes) is
// made once a thread and kept, so a PNG costs no page faults for it.
#include <libdeflate.h>

#include <new>

#include "output/deflate.h"

namespace pdf417 {
namespace {

// Level 7: level 6 came out up to 1.4 times libpng's file at wide modules;
// level 7 stays within 1.06 times on every shape of the size test at about
// level 6's speed, where level 8 is no smaller there and up to 1.7 times slower.
constexpr int kLevel = 7;

class Compressor {
 public:
  Compressor() = default;
  Compressor(const Compressor&) = delete;
  Compressor& operator=(const Compressor&) = delete;
  ~Compressor() {
    if (state_ != nullptr) libdeflate_free_compressor(state_);
  }
  // Null without memory; tried again on the next call.
  libdeflate_compressor* get() {
    if (state_ == nullptr) state_ = libdeflate_alloc_compressor(kLevel);
    return state_;
  }

 private:
  libdeflate_compressor* state_ = nullptr;
};

thread_local Compressor compressor;

}  // namespace

bool ZlibCompress(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out) {
  libdeflate_compressor* state = compressor.get();
  if (state == nullptr) return false;
  const std::size_t start = out.size();
  try {
    out.resize(start + libdeflate_zlib_compress_bound(state, in.size()));
  } catch (const std::bad_alloc&) {
    return false;
  }
  const std::size_t written =
      libdeflate_zlib_compress(state, in.data(), in.size(), out.data() + start, out.size() - start);
  out.resize(start + written);
  return written != 0;  // the bound always suffices
}

std::uint32_t Crc32(std::uint32_t crc, std::span<const std::uint8_t> data) {
  return libdeflate_crc32(crc, data.data(), data.size());
}

}  // namespace pdf417
