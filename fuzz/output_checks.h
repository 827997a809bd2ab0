// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace pdf417::fuzz {

enum class FileFormat { kBmp, kWmf, kEmf };

// Each returns an empty string when `file` is a whole, self-consistent file of
// its format, else what is wrong. A width or height of 0 is not compared.
std::string CheckBmp(std::span<const std::uint8_t> file, std::int32_t width = 0,
                     std::int32_t height = 0);
std::string CheckWmf(std::span<const std::uint8_t> file, std::int32_t width = 0,
                     std::int32_t height = 0);
std::string CheckEmf(std::span<const std::uint8_t> file);

// The format that the first bytes announce, if any of the three.
std::optional<FileFormat> SniffFormat(std::span<const std::uint8_t> file);
std::string CheckAs(FileFormat format, std::span<const std::uint8_t> file);

}  // namespace pdf417::fuzz
