// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// Through zlib, for the Windows DLLs, where libdeflate is not at hand: the
// same streams in the format's terms, only slower to make.
#include <zlib.h>

#include <limits>
#include <new>

#include "output/deflate.h"

namespace pdf417 {

bool ZlibCompress(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out) {
  // uLong is 32 bits on Windows; half of it leaves room for the bound.
  if (in.size() > std::numeric_limits<uLong>::max() / 2) return false;
  const std::size_t start = out.size();
  uLongf size = compressBound(static_cast<uLong>(in.size()));
  try {
    out.resize(start + size);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const int result = compress2(out.data() + start, &size, in.data(), static_cast<uLong>(in.size()), 6);
  out.resize(result == Z_OK ? start + size : start);
  return result == Z_OK;
}

std::uint32_t Crc32(std::uint32_t crc, std::span<const std::uint8_t> data) {
  // zlib takes at most a uInt at once.
  constexpr std::size_t kMost = std::numeric_limits<uInt>::max();
  while (!data.empty()) {
    const std::size_t part = data.size() < kMost ? data.size() : kMost;
    crc = static_cast<std::uint32_t>(crc32(crc, data.data(), static_cast<uInt>(part)));
    data = data.subspan(part);
  }
  return crc;
}

}  // namespace pdf417
