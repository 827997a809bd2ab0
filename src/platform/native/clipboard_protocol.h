// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

// What the library and pdf417-clipboard say to each other over their two
// pipes. To the helper: the picture's length in kClipboardHeaderSize bytes,
// little-endian, then the picture, then end of file. Back: one answer byte.

#include <cstddef>
#include <cstdint>

namespace pdf417::native {

inline constexpr std::size_t kClipboardHeaderSize = 8;
// Far above the largest symbol's metafile; a length beyond it is not a picture.
inline constexpr std::uint64_t kLargestClipboardPicture = std::uint64_t{256} << 20;
// Anything else, or end of file, means the helper did not take the clipboard.
inline constexpr std::uint8_t kClipboardOwner = 'Y';
inline constexpr std::uint8_t kClipboardRefused = 'N';

}  // namespace pdf417::native
