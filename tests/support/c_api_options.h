// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "pdf417/pdf417.h"
#include "support/c_api_handles.h"

namespace pdf417::testing {

// Options by name and value, as a host sets them.
using Settings = std::vector<std::pair<std::string, std::string>>;

// Small pictures that still read back: 2 px modules, 6 px rows.
inline const Settings kSmallModules = {{"module-width", "2"}, {"row-height", "6"}};

// New options, `first` and then `settings` set in order; a setting the
// library refuses fails the test with the library's reason.
inline OptionsPtr MakeOptions(const Settings& settings, const Settings& first = {}) {
  OptionsPtr options(pdf417_options_new());
  for (const Settings* list : {&first, &settings}) {
    for (const auto& [name, value] : *list) {
      EXPECT_EQ(pdf417_options_set(options.get(), name.c_str(), value.c_str()), PDF417_OK)
          << name << "=" << value << ": " << pdf417_last_error();
    }
  }
  return options;
}

}  // namespace pdf417::testing
