// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "output/output_records.h"

namespace pdf417::native {

// Writes the current symbol as an enhanced metafile file (.emf): the bytes the
// clipboard would get, drawn at `resolution` dots per inch. False, with an old
// file left as it was, on the failures of the other file outputs.
bool SaveAsEmf(SymbolRecords& records, const Colors& colors, std::int32_t resolution,
               const char* path);

}  // namespace pdf417::native
