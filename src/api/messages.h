// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <utility>

#include "pdf417/pdf417.h"

namespace pdf417 {

// What a step below the C functions gives back: a code of pdf417/pdf417.h
// and, for any code but PDF417_OK, the message that pdf417_last_error shows.
struct Status {
  int code = PDF417_OK;
  std::string message;

  bool failed() const { return code != PDF417_OK; }
};

inline Status Failure(int code, std::string message) { return {code, std::move(message)}; }

// The numbers and names of the messages: 1,234,567; 0.50; "name".
std::string Count(long long n);
std::string Decimal(double value);
std::string Quoted(const char* text);

}  // namespace pdf417
