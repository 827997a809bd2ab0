// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "pdf417/pdf417.h"

namespace pdf417::testing {

// The C API's handles, freed at the end of their scope.
struct Deleter {
  void operator()(pdf417_options* o) const { pdf417_options_free(o); }
  void operator()(pdf417_symbol* s) const { pdf417_symbol_free(s); }
  void operator()(pdf417_sequence* s) const { pdf417_sequence_free(s); }
  void operator()(pdf417_picture* p) const { pdf417_picture_free(p); }
  void operator()(void* block) const { pdf417_free(block); }
};
using OptionsPtr = std::unique_ptr<pdf417_options, Deleter>;
using SymbolPtr = std::unique_ptr<pdf417_symbol, Deleter>;
using SequencePtr = std::unique_ptr<pdf417_sequence, Deleter>;
using PicturePtr = std::unique_ptr<pdf417_picture, Deleter>;

}  // namespace pdf417::testing
