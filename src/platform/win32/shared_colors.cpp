// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The two colours live in a data section of the DLL that the loader maps once
// for every process: a colour one host sets is the colour all hosts draw with.
#include <atomic>

#include "platform/platform.h"

namespace pdf417::win32 {
namespace {

// Background first, then bars; the initial values are stored in the file.
struct SharedColorBlock {
  std::uint32_t backgroundColor;
  std::uint32_t barColor;
};
static_assert(sizeof(SharedColorBlock) == 8);

SharedColorBlock sharedColors __attribute__((section("SBlock"), shared)) = {kWhite, kBlack};

// One aligned 32-bit load or store each: processes never coordinate, the last write wins.
ColorRef Load(std::uint32_t& color) { return std::atomic_ref(color).load(std::memory_order_relaxed); }
void Store(std::uint32_t& color, ColorRef value) {
  std::atomic_ref(color).store(value, std::memory_order_relaxed);
}

}  // namespace
}  // namespace pdf417::win32

namespace pdf417::platform {

Colors LoadSharedColors() {
  return {win32::Load(win32::sharedColors.backgroundColor), win32::Load(win32::sharedColors.barColor)};
}

void StoreBackgroundColor(ColorRef color) { win32::Store(win32::sharedColors.backgroundColor, color); }

void StoreBarColor(ColorRef color) { win32::Store(win32::sharedColors.barColor, color); }

}  // namespace pdf417::platform
