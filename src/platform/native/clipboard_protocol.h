// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

// What the library and pdf417-clipboard say to each other over their two
// pipes, so that the call's result is exact: 1 when the picture owns
// CLIPBOARD, 0 when whoever owned it before still does.
//
//   library -> helper   the picture's length in kClipboardHeaderSize bytes,
//                       little-endian, then the picture
//   helper -> library   kClipboardReady once it has the server's time stamp
//                       (the slow part, which a stalled server holds up), or
//                       kClipboardRefused
//   library -> helper   kClipboardTake, if the library still waits; end of
//                       file instead means it gave up, and the helper leaves
//                       without touching the selection
//   helper -> library   kClipboardOwner once it owns CLIPBOARD, else
//                       kClipboardRefused
//
// Once it has sent kClipboardTake the library waits for the answer whatever
// the time: the selection may be ours already, and only the answer says.

#include <cstddef>
#include <cstdint>

namespace pdf417::native {

inline constexpr std::size_t kClipboardHeaderSize = 8;
// Far above the largest symbol's metafile; a length beyond it is not a picture.
inline constexpr std::uint64_t kLargestClipboardPicture = std::uint64_t{256} << 20;
inline constexpr std::uint8_t kClipboardReady = 'R';
inline constexpr std::uint8_t kClipboardTake = 'T';
// Anything else, or end of file, means the helper did not take the clipboard.
inline constexpr std::uint8_t kClipboardOwner = 'Y';
inline constexpr std::uint8_t kClipboardRefused = 'N';

}  // namespace pdf417::native
