// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include "api/settings.h"
#include "output/output_records.h"
#include "output/symbol_layout.h"
#include "support/recording_surface.h"

namespace pdf417::testing {

struct SymbolCase {
  int width, height, orientation, frame;
  bool compact;
  double xDimension = 0.07;
};

// The default symbol with a case's settings, as the exports hold it.
inline SymbolRecords CaseRecords(const SymbolCase& c) {
  SymbolRecords records;
  Colors unused;
  SetDefault(records.settings, records.codewords, unused);
  SetInfo1(records.settings, 2, c.xDimension, 3.0, c.compact ? 1 : 0);
  SetInfo2(records.settings, 10, 2, c.orientation, c.frame);
  SetSize(records.settings, c.width, c.height);
  return records;
}

// The same render of the default symbol, once into `target` and once, from
// fresh records, into `calls`: what a recorder wrote set against what the
// render asked of it.
inline void RenderTwice(const SymbolCase& c, const Colors& colors, Surface& target, RecordingSurface& calls) {
  SymbolRecords records = CaseRecords(c);
  SymbolRecords again = records;
  EXPECT_TRUE(DrawSymbolOn(records, colors, target));
  EXPECT_TRUE(DrawSymbolOn(again, colors, calls));
}

}  // namespace pdf417::testing
