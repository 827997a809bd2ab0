// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include <iostream>

#include "run_tool.h"

int main(int argc, char** argv) { return pdf417::RunTool(argc, argv, std::cin, std::cout, std::cerr); }
