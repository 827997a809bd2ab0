// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#include "api/messages.h"

#include <cstdio>

namespace pdf417 {

// The most negative value too, whose negation has no long long.
std::string Count(long long n) {
  const unsigned long long magnitude = n < 0 ? 0ull - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  const std::string digits = std::to_string(magnitude);
  std::string out = n < 0 ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string Decimal(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

std::string Quoted(const char* text) { return std::string("\"") + text + "\""; }

}  // namespace pdf417
