// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return pdf417::fuzz::FuzzCApi(data, size);
}
