// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

namespace pdf417::native {

// The most a metafile recording may hold. The largest symbol records well under
// a megabyte; only a frame around an absurdly large image comes near this, and
// such a picture is refused rather than growing towards the formats' 32-bit
// limits (4 and 8 GiB) in the host's memory.
constexpr std::size_t kMaxRecordingBytes = std::size_t{256} << 20;

}  // namespace pdf417::native
