// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The header compiled on its own, so that it stays self-contained: TextPacker
// is defined inline there, for the planner that pushes every value through it.
#include "encoder/text_compaction.h"
