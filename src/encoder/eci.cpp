// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "encoder/eci.h"

#include <array>

namespace pdf417 {
namespace {

// The numbers are the ECI register's (AIM ECI, part 3).
constexpr CharacterSet kSets[] = {
    {"cp437", 2, "CP437"},
    {"iso-8859-1", 3, "ISO-8859-1"},
    {"iso-8859-2", 4, "ISO-8859-2"},
    {"iso-8859-3", 5, "ISO-8859-3"},
    {"iso-8859-4", 6, "ISO-8859-4"},
    {"iso-8859-5", 7, "ISO-8859-5"},
    {"iso-8859-6", 8, "ISO-8859-6"},
    {"iso-8859-7", 9, "ISO-8859-7"},
    {"iso-8859-8", 10, "ISO-8859-8"},
    {"iso-8859-9", 11, "ISO-8859-9"},
    {"iso-8859-10", 12, "ISO-8859-10"},
    {"iso-8859-11", 13, "ISO-8859-11"},
    {"iso-8859-13", 15, "ISO-8859-13"},
    {"iso-8859-14", 16, "ISO-8859-14"},
    {"iso-8859-15", 17, "ISO-8859-15"},
    {"iso-8859-16", 18, "ISO-8859-16"},
    {"shift_jis", 20, "SHIFT_JIS"},
    {"windows-1250", 21, "CP1250"},
    {"windows-1251", 22, "CP1251"},
    {"windows-1252", 23, "CP1252"},
    {"utf-16be", 25, "UTF-16BE"},
    {"utf-8", 26, "UTF-8"},
    {"big5", 28, "BIG5"},
    {"gb2312", 29, "GB2312"},
    {"euc-kr", 30, "EUC-KR"},
    {"gb18030", 32, "GB18030"},
    {"utf-16le", 33, "UTF-16LE"},
};

// `name` has to spell an entry of kSets, give or take case and '_' for '-', because
// FindCharacterSet looks it up there after the swap; an alias that points nowhere makes the lookup
// return nullptr.
struct Alias {
  std::string_view alias;
  std::string_view name;
};

constexpr Alias kAliases[] = {
    {"ibm437", "cp437"},       {"latin1", "iso-8859-1"},  {"latin-1", "iso-8859-1"},
    {"latin2", "iso-8859-2"},  {"latin-2", "iso-8859-2"}, {"latin3", "iso-8859-3"},
    {"latin4", "iso-8859-4"},  {"cyrillic", "iso-8859-5"}, {"arabic", "iso-8859-6"},
    {"greek", "iso-8859-7"},   {"hebrew", "iso-8859-8"},  {"latin5", "iso-8859-9"},
    {"latin6", "iso-8859-10"}, {"thai", "iso-8859-11"},   {"tis-620", "iso-8859-11"},
    {"latin7", "iso-8859-13"}, {"latin8", "iso-8859-14"}, {"latin9", "iso-8859-15"},
    {"latin10", "iso-8859-16"}, {"sjis", "shift_jis"},    {"shift-jis", "shift_jis"},
    {"cp932", "shift_jis"},    {"cp1250", "windows-1250"}, {"cp1251", "windows-1251"},
    {"cp1252", "windows-1252"}, {"utf8", "utf-8"},        {"big-5", "big5"},
    {"cp950", "big5"},         {"euckr", "euc-kr"},       {"ks_c_5601-1987", "euc-kr"},
    {"gb-18030", "gb18030"},   {"euc-cn", "gb2312"},   {"utf16be", "utf-16be"},   {"utf16le", "utf-16le"},
};

// Folds only ASCII letters, by arithmetic and without the locale, so other bytes compare exactly.
char Folded(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  return c == '_' ? '-' : c;
}

// The sizes are compared first, which also keeps b[i] in range. Hyphens are folded but not
// dropped, so "latin1" and "latin-1" differ here and each needs its own alias.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Folded(a[i]) != Folded(b[i])) return false;
  }
  return true;
}

}  // namespace

// Has to agree with the branches of AppendEci, since EncodeData adds this number to its count
// instead of measuring what was appended. At the edges, 899 gives 2, 900 and 810,899 give 3, and
// 810,900 gives 2.
int EciCodewordCount(int eci) {
  if (eci < 0) return 0;
  return eci < 900 || eci >= 810900 ? 2 : 3;
}

void AppendEci(int eci, std::vector<std::uint16_t>& out) {
  if (eci < 0) return;
  if (eci < 900) {
    out.insert(out.end(), {kEciCharacterSet, static_cast<std::uint16_t>(eci)});
  } else if (eci < 810900) {
    // The pair is (eci / 900 - 1, eci % 900): 900 is 0, 0 and 810,899 is 899, 899.
    out.insert(out.end(), {kEciGeneralPurpose, static_cast<std::uint16_t>(eci / 900 - 1),
                           static_cast<std::uint16_t>(eci % 900)});
  } else {
    // Subtracting the base brings the range back to 0 ... 899: 811,799 becomes 899. A number above
    // kMaxEci would give a value past 899, so callers check the range first.
    out.insert(out.end(), {kEciUserDefined, static_cast<std::uint16_t>(eci - 810900)});
  }
}

// Works in two passes: an alias is first replaced by its full name, then that name is searched in
// kSets. "Latin_2" matches the alias "latin-2", becomes "iso-8859-2" and finds number 4. A name
// that is no alias goes to the second pass unchanged.
const CharacterSet* FindCharacterSet(std::string_view name) {
  for (const Alias& alias : kAliases) {
    if (SameName(name, alias.alias)) {
      name = alias.name;
      break;
    }
  }
  for (const CharacterSet& set : kSets) {
    // The pointer leads into a constant table that lives as long as the program, so the caller
    // never frees it.
    if (SameName(name, set.name)) return &set;
  }
  return nullptr;
}

const CharacterSet* CharacterSetOfEci(int eci) {
  for (const CharacterSet& set : kSets) {
    if (set.eci == eci) return &set;
  }
  return nullptr;
}

}  // namespace pdf417
