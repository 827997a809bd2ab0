// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// libdeflate: a whole buffer at once is all PNG needs here, and it does that
// faster than zlib. Level 6 as zlib's default: level 9 takes twice as long
// on a large symbol for 2 % less.
#include "output/deflate.h"

#include <libdeflate.h>

#include <new>

namespace pdf417 {

bool ZlibCompress(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out) {
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(6);
  if (compressor == nullptr) return false;
  const std::size_t start = out.size();
  bool done = false;
  try {
    out.resize(start + libdeflate_zlib_compress_bound(compressor, in.size()));
    const std::size_t written =
        libdeflate_zlib_compress(compressor, in.data(), in.size(), out.data() + start, out.size() - start);
    out.resize(start + written);
    done = written > 0;
  } catch (const std::bad_alloc&) {
    out.resize(start);
  }
  libdeflate_free_compressor(compressor);
  return done;
}

std::uint32_t Crc32(std::uint32_t crc, std::span<const std::uint8_t> data) {
  return libdeflate_crc32(crc, data.data(), data.size());
}

}  // namespace pdf417
