// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// Must not compile: the render stage does not see the output stage above it.
#include "render/placement.h"
#include "output/picture.h"
