/* pdf417 - PDF417 bar code library. SPDX-License-Identifier: MIT */
#ifndef PDF417_H
#define PDF417_H

#include <stdint.h>

/* The ten exports of the library. On 32-bit Windows they use stdcall, as the
   hosts that load the DLL by name expect; elsewhere the platform's C convention. */
#if defined(_WIN32) && !defined(_WIN64)
#define PDF417_CALL __stdcall
#else
#define PDF417_CALL
#endif

#if defined(_WIN32)
#define PDF417_EXPORT
#else
#define PDF417_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Output calls: 1 when the picture was delivered, 0 when it was not. */
PDF417_EXPORT uint8_t PDF417_CALL PDF417CopyToClipboard(void);
PDF417_EXPORT uint8_t PDF417_CALL PDF417SaveAsWMF(const char* fileName);
PDF417_EXPORT uint8_t PDF417_CALL PDF417SaveAsBMP(const char* fileName);

/* Configuration calls: a value outside its range is replaced by a fixed one. */
PDF417_EXPORT void PDF417_CALL PDF417SetInfo1(int32_t errorCorrection, double xDimension,
                                              double ratio, uint8_t compact);
PDF417_EXPORT void PDF417_CALL PDF417SetInfo2(int32_t minimumRows, int32_t columns,
                                              int32_t orientation, int32_t frameStyle);
PDF417_EXPORT void PDF417_CALL PDF417SetBackColor(int32_t red, int32_t green, int32_t blue);
PDF417_EXPORT void PDF417_CALL PDF417SetBarColor(int32_t red, int32_t green, int32_t blue);
PDF417_EXPORT void PDF417_CALL PDF417SetDefault(void);
PDF417_EXPORT void PDF417_CALL PDF417SetMessage(const char* text);
PDF417_EXPORT void PDF417_CALL PDF417SetSize(int32_t width, int32_t height);

#ifdef __cplusplus
}
#endif

#endif /* PDF417_H */
