// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace pdf417 {

// zlib-format stream (RFC 1950) of `in`, appended to `out`; false without memory.
bool ZlibCompress(std::span<const std::uint8_t> in, std::vector<std::uint8_t>& out);

// CRC-32 as PNG chunks use it, continued from `crc` (0 to start).
std::uint32_t Crc32(std::uint32_t crc, std::span<const std::uint8_t> data);

}  // namespace pdf417
