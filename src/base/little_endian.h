// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

namespace pdf417 {

// Binary formats are stored field by field, little-endian, never as struct memory.
inline void PutU16(std::uint8_t* at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void PutU32(std::uint8_t* at, std::uint32_t value) {
  PutU16(at, value);
  PutU16(at + 2, value >> 16);
}

inline void PutI16(std::uint8_t* at, std::int32_t value) { PutU16(at, static_cast<std::uint32_t>(value)); }
inline void PutI32(std::uint8_t* at, std::int32_t value) { PutU32(at, static_cast<std::uint32_t>(value)); }

inline std::uint32_t GetU16(const std::uint8_t* at) { return at[0] | at[1] << 8; }
inline std::uint32_t GetU32(const std::uint8_t* at) { return GetU16(at) | GetU16(at + 2) << 16; }
inline std::int32_t GetI32(const std::uint8_t* at) { return static_cast<std::int32_t>(GetU32(at)); }

}  // namespace pdf417
