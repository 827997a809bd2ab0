// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include "output/output_records.h"
#include "render/render_driver.h"
#include "support/recording_surface.h"

namespace pdf417::testing {

struct SymbolCase {
  int width, height, orientation, frame;
  bool compact;
  double xDimension = 0.07;
};

// The same render of the default symbol, once into `target` and once, from a
// fresh render state, into `calls`: what a recorder wrote set against what
// the render asked of it.
inline void RenderTwice(const SymbolCase& c, const Colors& colors, Surface& target, RecordingSurface& calls) {
  SymbolRecords records;
  Colors unused;
  SetDefault(records.settings, records.codewords, unused);
  SetInfo1(records.settings, 2, c.xDimension, 3.0, c.compact ? 1 : 0);
  SetInfo2(records.settings, 10, 2, c.orientation, c.frame);
  SetSize(records.settings, c.width, c.height);
  SymbolRecords again = records;
  records.state.target = &target;
  EXPECT_TRUE(RenderSymbol(records.settings, records.codewords, records.state, colors));
  again.state.target = &calls;
  EXPECT_TRUE(RenderSymbol(again.settings, again.codewords, again.state, colors));
}

}  // namespace pdf417::testing
