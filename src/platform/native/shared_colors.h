// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

namespace pdf417::native {

// The POSIX shared-memory object that holds the colours; by default one per
// user ("/pdf417-colors-<uid>"). Tests and fuzzers name their own before the
// first colour is read or written; a later call has no effect.
void UseSharedColorObject(const char* name);

}  // namespace pdf417::native
