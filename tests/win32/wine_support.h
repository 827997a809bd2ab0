// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

// Running the Windows programs under Wine for the tests of one DLL: the
// 32-bit one in the test prefix, or the 64-bit one in a win64 prefix of its
// own. Which DLL, host and prefix a test binary has comes from its build.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pdf417::wine {

using Bytes = std::vector<std::uint8_t>;

struct Result {
  int exitCode = -1;
  std::string output;  // standard output and error together
};

// Runs a Linux program with its arguments, no shell in between.
Result RunProgram(const std::vector<std::string>& arguments);

// A Linux path as a Windows program sees it under Wine.
std::string WindowsPath(const std::string& path);

std::string Hex(const std::string& bytes);

// A Windows program's run; the output's lines by their first word ("bmp 1"
// is under "bmp", the last one of each wins).
struct HostRun {
  Result result;
  std::map<std::string, std::string> lines;
  std::string operator[](const std::string& key) const;
};

// Runs a Windows program under Wine with these arguments.
HostRun RunWindowsProgram(const std::string& program, const std::vector<std::string>& arguments);

#define EXPECT_HOST_RAN(run) EXPECT_EQ((run).result.exitCode, 0) << (run).result.output

// Says where two files part, in BMP terms when they are BMPs.
std::string Difference(const Bytes& a, const Bytes& b);

// objdump of the DLL with these options.
std::string Objdump(const std::string& option, const std::string& more = "");

// The test's environment, and the fixture's two ends: a prefix and a server
// that outlives each program, so that the clipboard keeps its content
// between them; then the end of it.
void UseTheTestPrefix();
int StartWine();
int StopWine();

}  // namespace pdf417::wine
