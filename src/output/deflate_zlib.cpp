// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// zlib, linked statically into the Windows DLLs: Windows ships no deflate of
// its own that a DLL may count on.
#include "output/deflate.h"

#include <zlib.h>

#include <limits>
#include <new>

namespace pdf417 {

bool ZlibCompress(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out) {
  if (in.size() > std::numeric_limits<uLong>::max()) return false;
  const uLong bound = compressBound(static_cast<uLong>(in.size()));
  const std::size_t start = out.size();
  try {
    out.resize(start + bound);
  } catch (const std::bad_alloc&) {
    return false;
  }
  uLongf written = bound;
  if (compress2(out.data() + start, &written, in.data(), static_cast<uLong>(in.size()), Z_DEFAULT_COMPRESSION) != Z_OK) {
    out.resize(start);
    return false;
  }
  out.resize(start + written);
  return true;
}

std::uint32_t Crc32(std::uint32_t crc, std::span<const std::uint8_t> data) {
  uLong value = crc;
  // zlib takes at most a uInt at a time.
  while (!data.empty()) {
    const std::size_t chunk = std::min<std::size_t>(data.size(), std::numeric_limits<uInt>::max());
    value = crc32(value, data.data(), static_cast<uInt>(chunk));
    data = data.subspan(chunk);
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace pdf417
