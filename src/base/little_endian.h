// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

// A run of fields at once, for records written by the thousand: the values'
// own bytes where the machine is little-endian, else one by one.
template <typename Field, std::size_t N>
inline void PutFields(std::uint8_t* at, const Field (&fields)[N]) {
  static_assert(sizeof(Field) == 2 || sizeof(Field) == 4);
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(at, fields, sizeof fields);
  } else {
    for (std::size_t i = 0; i < N; ++i) {
      if constexpr (sizeof(Field) == 2) PutU16(at + 2 * i, fields[i]);
      else PutU32(at + 4 * i, fields[i]);
    }
  }
}

inline std::uint32_t GetU16(const std::uint8_t* at) { return at[0] | at[1] << 8; }
inline std::uint32_t GetU32(const std::uint8_t* at) { return GetU16(at) | GetU16(at + 2) << 16; }
inline std::int32_t GetI32(const std::uint8_t* at) { return static_cast<std::int32_t>(GetU32(at)); }

}  // namespace pdf417
