// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <iosfwd>

namespace pdf417 {

// The whole command-line tool: the arguments and the three standard streams
// in, the exit status out.
int RunTool(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace pdf417
