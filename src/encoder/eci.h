// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace pdf417 {

// Extended Channel Interpretations: a number 0 ... 811,799 that tells a reader
// how to read the bytes after it (a character set, most often), written as
// 927 and one codeword for 0 ... 899, 926 and two for 900 ... 810,899, 925
// and one for 810,900 ... 811,799 (ISO/IEC 15438, the ECI codewords).
constexpr int kNoEci = -1;
constexpr int kMaxEci = 811799;

constexpr std::uint16_t kEciCharacterSet = 927;
constexpr std::uint16_t kEciGeneralPurpose = 926;
constexpr std::uint16_t kEciUserDefined = 925;

// 0 for kNoEci, else 2 or 3.
int EciCodewordCount(int eci);
// Appends the codewords of `eci` (nothing for kNoEci); 0 ... kMaxEci or kNoEci.
void AppendEci(int eci, std::vector<std::uint16_t>& out);

// A character set that the charset option names, with its number in the ECI
// register (AIM ECI, part 3).
struct CharacterSet {
  std::string_view name;   // as the option shows it: "iso-8859-2"
  int eci;
  const char* converter;   // its name for iconv
};

// The set of a name or a common alias ("latin2", "sjis", "cp1250", "utf8"),
// case-insensitive, with '_' and '-' alike; nullptr for none.
const CharacterSet* FindCharacterSet(std::string_view name);
// The set an ECI number stands for, nullptr when it is no set of ours.
const CharacterSet* CharacterSetOfEci(int eci);

}  // namespace pdf417
