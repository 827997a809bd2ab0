// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// Must not compile: the encoder sees only the layers below it, and the
// render stage lies above.
#include "encoder/symbol_codewords.h"
#include "render/module_grid.h"
