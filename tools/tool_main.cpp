// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include <malloc.h>
#include <unistd.h>

#include <iostream>
#include <new>

#include "read_input.h"
#include "run_tool.h"

int main(int argc, char** argv) {
  // A batch frees a picture's buffers for every symbol on every thread; glibc
  // would hand each back to the kernel at once and take it again for the
  // next, so its thresholds are raised for this program alone.
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  // Standard input through its descriptor, so that a failed read is told
  // from the end of the input.
  pdf417::tool::InputBuffer standardInput(STDIN_FILENO);
  std::istream input(&standardInput);
  try {
    return pdf417::RunTool(argc, argv, input, std::cout, std::cerr);
  } catch (const std::bad_alloc&) {
    std::cerr << "pdf417: out of memory\n";
    return 3;
  }
}
