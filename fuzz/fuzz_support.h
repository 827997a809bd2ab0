// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pdf417::fuzz {

// The entry functions: libFuzzer's LLVMFuzzerTestOneInput calls them, and so
// does the test that replays every input that ever failed.
int FuzzExports(const std::uint8_t* data, std::size_t size);
int FuzzTool(const std::uint8_t* data, std::size_t size);
int FuzzCApi(const std::uint8_t* data, std::size_t size);

// This process's own folder and shared colour object, made on first use and
// removed at exit, so that fuzzing touches none of the user's files or colours.
const std::string& ScratchFolder();
void EmptyScratchFolder();

// Stops the process with a report that libFuzzer and the test both show.
[[noreturn]] void Violated(const std::string& what);

std::optional<std::vector<std::uint8_t>> ReadRegularFile(const std::string& path);
// A temporary file that an output call left behind in the scratch folder.
std::optional<std::string> LeftoverTemporary();

}  // namespace pdf417::fuzz
