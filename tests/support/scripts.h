// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

namespace pdf417::testing {

// Text in twelve scripts; `set` a national set that holds it, `autoEci` the
// ECI that auto picks (3 when ISO-8859-1 holds the text, else 26).
struct Script {
  const char* name;
  const char* text;
  const char* set;
  int setEci;
  int autoEci;
};

inline const Script kScripts[] = {
    {"latin", "P\u0159\u00edli\u0161 \u017elu\u0165ou\u010dk\u00fd k\u016f\u0148 \u00fap\u011bl", "iso-8859-2", 4, 26},
    {"latin1", "Gr\u00fc\u00dfe aus K\u00f6ln, 14 Stra\u00dfen", "iso-8859-1", 3, 3},
    {"greek", "\u039a\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1 \u03ba\u03cc\u03c3\u03bc\u03b5", "iso-8859-7", 9, 26},
    {"cyrillic", "\u0421\u044a\u0435\u0448\u044c \u0436\u0435 \u0435\u0449\u0451 \u044d\u0442\u0438\u0445", "iso-8859-5",
     7, 26},
    {"arabic", "\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645", "iso-8859-6", 8, 26},
    {"hebrew", "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd", "iso-8859-8", 10, 26},
    {"devanagari", "\u0928\u092e\u0938\u094d\u0924\u0947 \u0926\u0941\u0928\u093f\u092f\u093e", nullptr, 0, 26},
    {"thai", "\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35\u0e0a\u0e32\u0e27\u0e42\u0e25\u0e01", "iso-8859-11", 13, 26},
    {"chinese", "\u4f60\u597d\uff0c\u4e16\u754c 2024", "gb2312", 29, 26},
    {"japanese", "\u3053\u3093\u306b\u3061\u306f\u3001\u6771\u4eac 14", "shift_jis", 20, 26},
    {"korean", "\uc548\ub155\ud558\uc138\uc694 \uc138\uacc4", "euc-kr", 30, 26},
    {"emoji", "I \u2764 PDF417 \U0001F389\U0001F600", nullptr, 0, 26},
    {"mixed", "Gr\u00fc\u00dfe, 14\u6771\u4eac \u03a9\u03bc\u03ad\u03b3\u03b1 \u0416", nullptr, 0, 26},
};

}  // namespace pdf417::testing
