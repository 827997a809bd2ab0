// pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT
// The ten exports: the process-wide records live here and nowhere else.
#include "pdf417.h"

#include "api/settings.h"
#include "output/output_records.h"
#include "platform/platform.h"

namespace {

// Zero-initialised at load: outputs before PDF417SetDefault see the zero state.
pdf417::SymbolRecords records;

}  // namespace

using namespace pdf417;

extern "C" {

// The colours are loaded from the platform on each call and handed over beside the records, so a
// colour set between two calls needs no change to the records. The bool result becomes 1 for
// success and 0 for failure.
uint8_t PDF417_CALL PDF417CopyToClipboard(void) {
  return CopyToClipboard(records, platform::LoadSharedColors()) ? 1 : 0;
}

uint8_t PDF417_CALL PDF417SaveAsWMF(const char* fileName) {
  return SaveAsWmf(records, platform::LoadSharedColors(), platform::ScreenResolution(), fileName) ? 1 : 0;
}

uint8_t PDF417_CALL PDF417SaveAsBMP(const char* fileName) {
  return SaveAsBmp(records, platform::LoadSharedColors(), platform::ScreenResolution(), fileName) ? 1 : 0;
}

void PDF417_CALL PDF417SetInfo1(int32_t errorCorrection, double xDimension, double ratio,
                                uint8_t compact) {
  SetInfo1(records.settings, errorCorrection, xDimension, ratio, compact);
}

void PDF417_CALL PDF417SetInfo2(int32_t minimumRows, int32_t columns, int32_t orientation,
                                int32_t frameStyle) {
  SetInfo2(records.settings, minimumRows, columns, orientation, frameStyle);
}

// Each component is checked separately: 300, 20, 10 is stored as 0, 20, 10. The result goes to the
// platform's colour store and leaves the records untouched.
void PDF417_CALL PDF417SetBackColor(int32_t red, int32_t green, int32_t blue) {
  platform::StoreBackgroundColor(ValidatedColor(red, green, blue));
}

void PDF417_CALL PDF417SetBarColor(int32_t red, int32_t green, int32_t blue) {
  platform::StoreBarColor(ValidatedColor(red, green, blue));
}

// Settings and codewords are reset in place, but the colours come back through a local, because
// they are kept by the platform. Without the two store calls the previous colours would outlive
// the reset.
void PDF417_CALL PDF417SetDefault(void) {
  Colors colors;
  SetDefault(records.settings, records.codewords, colors);
  platform::StoreBackgroundColor(colors.backgroundColor);
  platform::StoreBarColor(colors.barColor);
}

void PDF417_CALL PDF417SetMessage(const char* text) { SetMessage(records.settings, text); }

void PDF417_CALL PDF417SetSize(int32_t width, int32_t height) {
  SetSize(records.settings, width, height);
}

}  // extern "C"
